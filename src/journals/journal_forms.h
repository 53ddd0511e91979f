// The two forms of a journal, built from its descriptor when the browser
// opens: the entry form over the record being edited and the mask form over
// the mask values.
#pragma once

#include <cstdint>

#include "dialogs/form.h"
#include "journals/journal_record.h"

namespace debitor {

// Results of both forms besides Esc (kFormEscaped).
constexpr uint8_t kFormSave = 1;   // "  Ввод данных  " / " Установ маски "
constexpr uint8_t kFormClear = 2;  // " Очистить поля "
constexpr uint8_t kFormLeave = 3;  // "     Выход     "

// Edits the RecordSize bytes at record; the title is set before each run.
FormDescriptor BuildEntryForm(const JournalDescriptor& journal, uint8_t* record);
// Edits the MaskValuesSize bytes at values.
FormDescriptor BuildMaskForm(const JournalDescriptor& journal, uint8_t* values);

}  // namespace debitor
