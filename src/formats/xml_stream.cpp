/*
 * Wraps the libxml2 text writer so that XML goes either to an FdOutput or to a string, whichever
 * OpenOn was given. Any failure clears ok_, after which the element calls do nothing and Close
 * reports it, so callers need not check each step. The target must outlive the stream's use of it,
 * because bytes may still be flushed when the writer is freed.
 */
#include "formats/xml_stream.h"

namespace debitor {
namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// libxml2 reports its failures through these; they come back as results.
void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

}  // namespace

XmlStream::~XmlStream() {
  if (writer_) xmlFreeTextWriter(writer_);
}

// Called by libxml2 when it empties its buffer, so a write error may surface several calls after
// the text that caused it; -1 passes it on.
int XmlStream::Write(void* context, const char* buffer, int length) {
  auto* self = static_cast<XmlStream*>(context);
  std::string_view bytes(buffer, static_cast<size_t>(length));
  if (self->out_) {
    self->out_->Put(bytes);
    if (self->out_->error()) return -1;
  } else {
    self->text_->append(bytes);
  }
  return length;
}

bool XmlStream::Open(bool document) {
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  xmlSetStructuredErrorFunc(nullptr, IgnoreError);
  // this is the callback's context, so the stream must stay at the same address while open.
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&XmlStream::Write, nullptr, this, nullptr);
  if (!buffer) return ok_ = false;
  writer_ = xmlNewTextWriter(buffer);
  if (!writer_) {
    // The writer takes over the buffer only when it is created; until then it has to be closed
    // here.
    xmlOutputBufferClose(buffer);
    return ok_ = false;
  }
  document_ = document;
  if (document && xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr) < 0) ok_ = false;
  return ok_;
}

bool XmlStream::OpenOn(FdOutput& out, bool document) {
  out_ = &out;
  return Open(document);
}

bool XmlStream::OpenOn(std::string& text, bool document) {
  text_ = &text;
  return Open(document);
}

void XmlStream::Start(const char* name) {
  if (ok_ && xmlTextWriterStartElement(writer_, X(name)) < 0) ok_ = false;
}

// The copy supplies the terminating zero the library needs; a zero byte inside the value would cut
// it short.
void XmlStream::Attr(const char* name, std::string_view value) {
  std::string copy(value);
  if (ok_ && xmlTextWriterWriteAttribute(writer_, X(name), X(copy.c_str())) < 0) ok_ = false;
}

void XmlStream::End() {
  if (ok_ && xmlTextWriterEndElement(writer_) < 0) ok_ = false;
}

void XmlStream::Text(std::string_view text) {
  std::string copy(text);
  if (ok_ && xmlTextWriterWriteString(writer_, X(copy.c_str())) < 0) ok_ = false;
}

// Nothing is escaped here, unlike in Text, so the bytes must already be well-formed XML.
void XmlStream::Raw(std::string_view bytes) {
  if (ok_ && xmlTextWriterWriteRawLen(writer_, reinterpret_cast<const xmlChar*>(bytes.data()),
                                      static_cast<int>(bytes.size())) < 0) {
    ok_ = false;
  }
}

bool XmlStream::Close() {
  if (!writer_) return ok_;
  if (ok_ && document_ && xmlTextWriterEndDocument(writer_) < 0) ok_ = false;
  // Flushed before the writer is freed, so that a failure in the last bytes still reaches ok_.
  if (ok_ && xmlTextWriterFlush(writer_) < 0) ok_ = false;
  xmlFreeTextWriter(writer_);
  writer_ = nullptr;
  return ok_;
}

}  // namespace debitor
