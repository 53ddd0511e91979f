// libxml2's xmlTextWriter over a descriptor or a string: elements,
// attributes and text escaped by the library; the first failure kept.
#pragma once

#include <libxml/xmlwriter.h>

#include <string>
#include <string_view>

#include "formats/fd_output.h"

namespace debitor {

class XmlStream {
 public:
  XmlStream() = default;
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Writes to out (which stays open) or into text; a fragment needs no
  // document declaration.
  bool OpenOn(FdOutput& out, bool document);
  bool OpenOn(std::string& text, bool document);

  void Start(const char* name);
  void Attr(const char* name, std::string_view value);
  void End();
  void Text(std::string_view text);
  // Bytes that are already well-formed XML of another stream.
  void Raw(std::string_view bytes);
  // Ends what is open, flushes and lets the output go: true when every step
  // succeeded.
  bool Close();
  bool ok() const { return ok_; }

 private:
  bool Open(bool document);
  static int Write(void* context, const char* buffer, int length);
  xmlTextWriterPtr writer_ = nullptr;
  FdOutput* out_ = nullptr;
  std::string* text_ = nullptr;
  bool document_ = false;
  bool ok_ = true;
};

}  // namespace debitor
