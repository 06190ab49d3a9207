/*
 * Keeps the result of reading each model's metadata in an XML file and reuses it while the model's
 * stat values still match. Construction fills loaded_ from the file; scan() answers from there or
 * reads the model, and collects in scanned_ what may be recorded; save() writes scanned_ out when
 * it differs from loaded_. A model that was not scanned this time therefore drops out of the file.
 * Problems with the cache itself are not reported: loading then leaves loaded_ empty, and saving
 * gives up.
 */
#include "VoiceScanCache.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "VexloraVersion.h"
#include "WriteFully.h"

namespace Vexlora::Engine {

namespace {

constexpr const char* kFormat = "1";
// The reader's own caps on one model's metadata (OnnxMetadata.cpp) and on
// what the engine says when a model fails.
constexpr std::size_t kMaxEntries = 1024;
constexpr std::size_t kMaxFailureBytes = 4096;
constexpr std::size_t kMaxPathBytes = 4096;

struct DocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct WriterFree {
  void operator()(xmlTextWriter* writer) const { xmlFreeTextWriter(writer); }
};
struct BufferFree {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

const char* text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* xml(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
// The result points into s, so a temporary such as std::to_string() may be passed only within the
// call that uses it.
const xmlChar* xml(const std::string& s) { return xml(s.c_str()); }

bool named(const xmlNode* node, const char* name) { return xmlStrEqual(node->name, xml(name)); }

// Text a cache can hold and give back unchanged: UTF-8 without NUL and
// without control characters (a parser folds CR, and in an attribute also
// tabs and line feeds); tab and line feed are allowed in element text.
bool recordable(const std::string& s, bool attribute) {
  // NUL is looked for first because xmlCheckUTF8 stops at the first one and would not see the
  // bytes behind it.
  if (s.find('\0') != std::string::npos || !xmlCheckUTF8(xml(s))) return false;
  // As unsigned char, the bytes of multibyte characters are 0x80 and up; as signed ones they would
  // be negative and fail the test for control characters.
  for (const unsigned char c : s) {
    if (c < 0x20 && (attribute || (c != '\t' && c != '\n'))) return false;
    if (c == 0x7F) return false;
  }
  return true;
}

bool recordable(const VoiceScanCache::Scan& scan) {
  // A failed scan is judged by its message alone, since scan() leaves the metadata empty when
  // reading fails.
  if (!scan.failure.empty()) return scan.failure.size() <= kMaxFailureBytes && recordable(scan.failure, false);
  if (scan.metadata.size() > kMaxEntries) return false;
  std::size_t bytes = 0;
  for (const auto& [key, value] : scan.metadata) {
    bytes += key.size() + value.size();
    // The total runs over keys and values together: 40000 bytes and then 30000 make 70000, past
    // the 65536 allowed, and the model is not recorded.
    if (bytes > VoiceScanCache::kMaxRecordedBytes || !recordable(key, true) || !recordable(value, false)) return false;
  }
  return true;
}

// An attribute, or nothing when the node has none.
std::optional<std::string> attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, xml(name));
  if (!value) return std::nullopt;
  std::string out = text(value);
  // xmlGetProp returns a copy that the caller owns, so it is released here once out holds the
  // text.
  xmlFree(value);
  return out;
}

std::optional<long long> number(xmlNode* node, const char* name) {
  const std::optional<std::string> s = attribute(node, name);
  if (!s || s->empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), value);
  // The number must fill the whole attribute: "12x" stops at the x and is refused, as are a
  // leading space and a value too large for long long.
  if (error != std::errc() || end != s->data() + s->size()) return std::nullopt;
  return value;
}

// An element's text: only text children (no entity may stand in it).
std::optional<std::string> elementText(xmlNode* node, std::size_t maxBytes) {
  std::string out;
  for (xmlNode* child = node->children; child; child = child->next) {
    // A child element, comment, CDATA section or entity reference makes the whole text invalid. An
    // element without children gives an empty string, not nothing, so an entry may have an empty
    // value.
    if (child->type != XML_TEXT_NODE) return std::nullopt;
    out += text(child->content);
    if (out.size() > maxBytes) return std::nullopt;
  }
  return out;
}

// The whole file, when it is a regular file within the cap. Opened without
// blocking: a FIFO in its place must not hold the scan up.
std::optional<std::string> readCapped(const std::string& path) {
  // O_NOFOLLOW makes the open fail when the file's own name is a symbolic link; the cache then
  // counts as absent.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat info {};
  // The type and size are asked of the open descriptor, not of the path, so they belong to the
  // very file that is read below.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(VoiceScanCache::kMaxFileBytes)) {
    // The size it has now and one byte more: a file that grows while it is
    // read (another engine writing it) is refused, never read past the cap.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == bytes.size()) break;
    }
    // A file of 100 bytes gets a buffer of 101: 100 bytes read leave room and are accepted, while
    // 101 mean that it has grown.
    if (got < bytes.size()) {
      bytes.resize(got);
      content = std::move(bytes);
    }
  }
  ::close(fd);
  return content;
}

}  // namespace

VoiceScanCache::VoiceScanCache(std::string file) : file_(std::move(file)) { load(); }

std::string VoiceScanCache::defaultFile() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is passed over, as the XDG specification asks, and HOME is tried
  // next. With neither, the empty name turns both load() and save() off.
  if (cache && *cache == '/') return std::string(cache) + "/vexlora/voice-scan.xml";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/vexlora/voice-scan.xml";
  return {};
}

VoiceScanCache::Key VoiceScanCache::keyOf(const struct stat& info) {
  constexpr long long kNano = 1000000000LL;
  // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. The change time is
  // kept as well because it moves even when a tool sets the modification time back.
  return {static_cast<long long>(info.st_size), info.st_mtim.tv_sec * kNano + info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec * kNano + info.st_ctim.tv_nsec, static_cast<unsigned long long>(info.st_ino)};
}

void VoiceScanCache::load() {
  if (file_.empty()) return;
  const std::optional<std::string> content = readCapped(file_);
  if (!content || content->empty()) return;
  // The size fits an int because readCapped() returns at most kMaxFileBytes, 16 MiB.
  std::unique_ptr<xmlDoc, DocumentFree> doc(xmlReadMemory(content->data(), static_cast<int>(content->size()), nullptr, "UTF-8",
                                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // No document type: no entity can expand into anything.
  if (!doc || doc->intSubset || doc->extSubset) return;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  // A missing attribute is an empty optional, which compares unequal to any string, so a root
  // without a version or format is refused too.
  if (!root || !named(root, "voice-scan") || attribute(root, "engine") != VEXLORA_VERSION ||
      attribute(root, "format") != kFormat) {
    return;
  }
  std::map<std::string, Record> records;
  for (xmlNode* node = root->children; node; node = node->next) {
    // The indentation save() writes comes back as text nodes between the elements; they are
    // skipped here and inside each model.
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::optional<std::string> path = attribute(node, "path");
    const auto size = number(node, "size"), modified = number(node, "modified"), changed = number(node, "changed"),
               inode = number(node, "inode");
    // The count is tested before the record is added: the 8192nd model still passes, and one more
    // discards the whole file.
    if (!named(node, "model") || records.size() >= kMaxModels || !path || path->empty() || path->size() > kMaxPathBytes ||
        !size || !modified || !changed || !inode) {
      return;
    }
    Record record{{*size, *modified, *changed, static_cast<unsigned long long>(*inode)}, {}};
    std::size_t bytes = 0;
    for (xmlNode* item = node->children; item; item = item->next) {
      if (item->type != XML_ELEMENT_NODE) continue;
      if (named(item, "failure")) {
        const std::optional<std::string> failure = elementText(item, kMaxFailureBytes);
        // An empty failure is refused because an empty string in Scan means that the model can be
        // used.
        if (!failure || failure->empty()) return;
        record.scan.failure = *failure;
        continue;
      }
      const std::optional<std::string> key = attribute(item, "key");
      const std::optional<std::string> value = elementText(item, kMaxRecordedBytes);
      if (!named(item, "entry") || !key || !value || record.scan.metadata.size() >= kMaxEntries) return;
      bytes += key->size() + value->size();
      if (bytes > kMaxRecordedBytes) return;
      // A repeated key keeps its last value, although each occurrence has counted towards bytes.
      record.scan.metadata[*key] = *value;
    }
    records[*path] = std::move(record);
  }
  // Records reach loaded_ only here, after every model has passed; each return above leaves it
  // empty.
  loaded_ = std::move(records);
}

VoiceScanCache::Scan VoiceScanCache::scan(const std::string& modelPath) {
  // The key is taken before the read: a change made while the file is read
  // gives it a newer time than the one recorded, and it is read again.
  struct stat info {};
  // When stat fails the model is still read, so that the caller gets the reader's own reason, but
  // without a key nothing is recorded.
  const bool known = ::stat(modelPath.c_str(), &info) == 0;
  if (known) {
    const auto it = loaded_.find(modelPath);
    if (it != loaded_.end() && it->second.key == keyOf(info)) {
      // The record is carried over because save() writes scanned_ alone; without this an unchanged
      // model would be lost from the next file.
      scanned_[modelPath] = it->second;
      return it->second.scan;
    }
  }
  ++modelsRead_;
  Scan scan;
  try {
    scan.metadata = readOnnxMetadata(modelPath);
  } catch (const std::exception& e) {
    scan.failure = e.what();
  }
  // A result that may not be recorded is still returned to the caller; it only costs another read
  // at the next start.
  if (known && modelPath.size() <= kMaxPathBytes && recordable(modelPath, true) && recordable(scan)) {
    scanned_[modelPath] = {keyOf(info), scan};
  }
  return scan;
}

void VoiceScanCache::save() const {
  // load() would refuse a file with more models than this as a whole, so none is written.
  if (file_.empty() || scanned_.size() > kMaxModels) return;
  const auto same = [](const auto& a, const auto& b) { return a.second.key == b.second.key && a.second.scan == b.second.scan; };
  // Both maps are ordered by path, so equal contents match pair by pair. The sizes are compared
  // first because this form of std::equal does not check where the second range ends.
  if (scanned_.size() == loaded_.size() && std::equal(scanned_.begin(), scanned_.end(), loaded_.begin(), [&](const auto& a, const auto& b) {
        return a.first == b.first && same(a, b);
      })) {
    return;
  }
  std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
  if (!buffer) return;
  {
    // The enclosing block frees the writer, which hands over any output still pending, before the
    // buffer's content is taken below.
    std::unique_ptr<xmlTextWriter, WriterFree> writer(xmlNewTextWriterMemory(buffer.get(), 0));
    if (!writer) return;
    xmlTextWriter* w = writer.get();
    // Each writer call returns a negative number on failure; the && chains and ok stop the output
    // at the first one, and the old cache file stays as it was.
    bool ok = xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr) >= 0 && xmlTextWriterSetIndent(w, 1) >= 0 &&
              xmlTextWriterStartElement(w, xml("voice-scan")) >= 0 &&
              xmlTextWriterWriteAttribute(w, xml("engine"), xml(VEXLORA_VERSION)) >= 0 &&
              xmlTextWriterWriteAttribute(w, xml("format"), xml(kFormat)) >= 0;
    for (auto it = scanned_.begin(); ok && it != scanned_.end(); ++it) {
      const Record& r = it->second;
      ok = xmlTextWriterStartElement(w, xml("model")) >= 0 && xmlTextWriterWriteAttribute(w, xml("path"), xml(it->first)) >= 0 &&
           xmlTextWriterWriteAttribute(w, xml("size"), xml(std::to_string(r.key.size))) >= 0 &&
           xmlTextWriterWriteAttribute(w, xml("modified"), xml(std::to_string(r.key.modified))) >= 0 &&
           xmlTextWriterWriteAttribute(w, xml("changed"), xml(std::to_string(r.key.changed))) >= 0 &&
           xmlTextWriterWriteAttribute(w, xml("inode"), xml(std::to_string(r.key.inode))) >= 0;
      if (ok && !r.scan.failure.empty()) ok = xmlTextWriterWriteElement(w, xml("failure"), xml(r.scan.failure)) >= 0;
      for (auto e = r.scan.metadata.begin(); ok && e != r.scan.metadata.end(); ++e) {
        ok = xmlTextWriterStartElement(w, xml("entry")) >= 0 && xmlTextWriterWriteAttribute(w, xml("key"), xml(e->first)) >= 0 &&
             xmlTextWriterWriteString(w, xml(e->second)) >= 0 && xmlTextWriterEndElement(w) >= 0;
      }
      ok = ok && xmlTextWriterEndElement(w) >= 0;
    }
    // Ending the document also closes the voice-scan element, which is still open here.
    if (!ok || xmlTextWriterEndDocument(w) < 0) return;
  }
  std::error_code ec;
  // The error code is not looked at: if the folder is missing after this, mkostemp fails and
  // save() returns.
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
  // The temporary file stands in the same folder as the cache, since rename can replace a file in
  // one step only within one file system. mkostemp writes the final name over the X's in this
  // string.
  std::string temporary = file_ + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  const char* data = text(xmlBufferContent(buffer.get()));
  const std::size_t size = static_cast<std::size_t>(xmlBufferLength(buffer.get()));
  // The data is synced before the rename, so that after a crash the cache's name does not lead to
  // content that never reached the disk.
  const bool written = writeFully(fd, data, size, nullptr) == size && ::fdatasync(fd) == 0;
  // close runs in every case. After a failed close or write the rename is skipped, and the
  // temporary file is removed.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file_.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace Vexlora::Engine
