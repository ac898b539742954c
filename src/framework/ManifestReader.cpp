// Reads one library manifest from an opened regular file and parses it from memory, guarded.
#include "framework/internal/ManifestReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "foundation/Logging.h"
#include "framework/internal/ManifestInflater.h"
#include "framework/internal/NodeContentReader.h"

namespace PlexaUnified {

namespace {

// Turns a manifest file into a libxml2 document, refusing and logging anything outside fixed
// limits. open() yields a descriptor and read() takes it over: the content is loaded whole, its
// raw bytes are screened, and only then does libxml2 parse that same buffer. The limits on depth,
// attributes and declarations are checked twice, first by a text scan and then by SAX callbacks in
// front of the tree builder. The callbacks find their reader through the parser context and leave
// a reason in `stopped`, which parse() turns into a refusal.
PlexaLogger* const logger = PlexaLogger_getLogger("library-loader");
constexpr const char* kFile = "src/framework/ManifestReader";
constexpr const char* kFunction = "PlexaUnified::ManifestReader::read";

std::atomic<std::size_t> sizeLimitBytes{ManifestReader::kDefaultSizeLimit};
std::atomic<std::size_t> scanLimitBytes{ManifestReader::kDefaultScanLimit};

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor twice, and the second close could hit an unrelated
    // file that had since been given the number.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of being read past its end.
    return text.substr(0, prefix.size()) == prefix;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Encodings whose bytes below 0x80 are ASCII, so that the byte scan sees the markup libxml2
// sees.
bool isAsciiCompatible(std::string_view name) {
    std::string text;
    for (char c : name)
        text += lower(c);
    if (text == "utf-8" || text == "utf8" || text == "us-ascii" || text == "ascii" ||
        text == "latin1")
        return true;
    auto numbered = [&](std::string_view prefix, int low, int high) {
        // At most four digits may follow the prefix, which keeps `value` at 9999 or below, so the
        // int cannot overflow. "ISO-8859-15" is lowered first, gives 15 and is accepted;
        // "windows-1259" gives 1259 and falls outside 1250 to 1258.
        if (!startsWith(text, prefix) || text.size() == prefix.size() ||
            text.size() > prefix.size() + 4)
            return false;
        int value = 0;
        for (size_t i = prefix.size(); i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return value >= low && value <= high;
    };
    return numbered("iso-8859-", 1, 16) || numbered("windows-", 1250, 1258);
}

// Why a document with too many namespace declarations in scope is refused.
std::string namespacesVerdict() {
    return "has more than " + std::to_string(ManifestReader::kMaxNamespaces) +
           " namespace declarations in scope";
}

// A linear scan of the document's markup: element depth and attributes per element, in the
// document and in the replacement text of the entities it declares (an element in an entity
// is parsed where the entity is referenced). It follows well-formed XML; where the bytes are
// not well-formed it stops and leaves the verdict to libxml2, which stops there too.
class MarkupScan {
public:
    // `entityValue`: the text is an entity's replacement text, in which only the attributes
    // per element count (its depth adds to the depth where it is referenced, which the parse
    // checks).
    explicit MarkupScan(std::string_view text, bool entityValue = false)
        : text_(text), entityValue_(entityValue) {}

    // Empty when the document may be parsed; otherwise why not.
    std::string verdict() {
        int depth = 0;
        while (true) {
            const size_t open = text_.find('<', at_);
            if (open == std::string_view::npos)
                return {};
            at_ = open;
            const std::string_view rest = text_.substr(at_);
            if (startsWith(rest, "<!--")) {
                if (!skipPast("-->"))
                    return {};
            } else if (startsWith(rest, "<![CDATA[")) {
                if (!skipPast("]]>"))
                    return {};
            } else if (startsWith(rest, "<?")) {
                if (!skipPast("?>"))
                    return {};
            } else if (startsWith(rest, "<!DOCTYPE") && !entityValue_) {
                std::string verdict;
                if (!documentType(verdict) || !verdict.empty())
                    return verdict;
            } else if (startsWith(rest, "<!")) {
                if (!skipPast(">"))
                    return {};
            } else if (startsWith(rest, "</")) {
                --depth;
                closeScope();
                if (!skipPast(">"))
                    return {};
            } else {
                if (++depth > ManifestReader::kMaxDepth && !entityValue_)
                    return "nests elements deeper than " +
                           std::to_string(ManifestReader::kMaxDepth) + " levels";
                int attributes = 0;
                int namespaces = 0;
                bool empty = false;
                if (!startTag(attributes, namespaces, empty))
                    return {};
                if (attributes > ManifestReader::kMaxAttributes)
                    return "has an element with more than " +
                           std::to_string(ManifestReader::kMaxAttributes) + " attributes";
                scopes_.push_back(namespaces);
                inScope_ += namespaces;
                if (inScope_ > ManifestReader::kMaxNamespaces && !entityValue_)
                    return namespacesVerdict();
                if (empty) {
                    --depth;
                    closeScope();
                }
            }
        }
    }

private:
    void closeScope() {
        if (!scopes_.empty()) {
            inScope_ -= scopes_.back();
            scopes_.pop_back();
        }
    }

    bool skipPast(std::string_view end) {
        // When the end mark is missing, at_ stays where it was and verdict() ends the scan without
        // a reason, leaving the malformed text to the parser.
        const size_t found = text_.find(end, at_ + 1);
        if (found == std::string_view::npos)
            return false;
        at_ = found + end.size();
        return true;
    }

    // At "<!DOCTYPE": moves past the declaration with its internal subset, scanning the
    // replacement text of each entity it declares into `verdict`. False when it does not end.
    bool documentType(std::string& verdict) {
        char quote = 0;
        size_t valueStart = 0;
        bool subset = false;
        bool entity = false;  // inside an entity declaration of the subset
        for (size_t i = at_ + 2; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote != 0) {
                if (c != quote)
                    continue;
                quote = 0;
                if (entity) {
                    verdict =
                        MarkupScan(
                            decodeCharacterReferences(text_.substr(valueStart, i - valueStart)),
                            true)
                            .verdict();
                    if (!verdict.empty())
                        return true;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
                valueStart = i + 1;
            } else if (subset && startsWith(text_.substr(i), "<!--")) {
                const size_t end = text_.find("-->", i + 4);
                if (end == std::string_view::npos)
                    return false;
                i = end + 2;
            } else if (subset && startsWith(text_.substr(i), "<?")) {
                const size_t end = text_.find("?>", i + 2);
                if (end == std::string_view::npos)
                    return false;
                i = end + 1;
            } else if (subset && startsWith(text_.substr(i), "<!ENTITY")) {
                entity = true;
            } else if (subset && c == '>') {
                entity = false;
            } else if (c == '[') {
                subset = true;
            } else if (c == ']') {
                subset = false;
            } else if (c == '>' && !subset) {
                at_ = i + 1;
                return true;
            }
        }
        return false;
    }

    // An entity's literal value with its character references replaced, as the parser
    // replaces them when it reads the declaration (only the markup characters matter here).
    static std::string decodeCharacterReferences(std::string_view value) {
        std::string out;
        out.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            if (!startsWith(value.substr(i), "&#")) {
                out += value[i];
                continue;
            }
            const bool hex = i + 2 < value.size() && value[i + 2] == 'x';
            size_t j = i + (hex ? 3 : 2);
            unsigned long code = 0;
            for (; j < value.size() && j < i + 12; ++j) {
                const char d = lower(value[j]);
                if (d >= '0' && d <= '9')
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    code = code * 16 + static_cast<unsigned long>(d - 'a' + 10);
                else
                    break;
            }
            if (j < value.size() && value[j] == ';') {
                out += code < 0x80 ? static_cast<char>(code) : 'x';
                i = j;
            } else {
                out += value[i];
            }
        }
        return out;
    }

    // At "<" of a start tag: counts its attributes and moves past its ">". False when the tag
    // does not end well-formed.
    bool startTag(int& attributes, int& namespaces, bool& empty) {
        size_t i = at_ + 1;
        while (i < text_.size() && !isSpace(text_[i]) && text_[i] != '>' && text_[i] != '/')
            ++i;
        for (;;) {
            while (i < text_.size() && isSpace(text_[i]))
                ++i;
            if (i >= text_.size())
                return false;
            if (text_[i] == '>') {
                at_ = i + 1;
                return true;
            }
            if (text_[i] == '/') {
                if (i + 1 >= text_.size() || text_[i + 1] != '>')
                    return false;
                empty = true;
                at_ = i + 2;
                return true;
            }
            // name = "value" or name = 'value'
            const size_t name = i;
            while (i < text_.size() && text_[i] != '=' && !isSpace(text_[i]) && text_[i] != '>')
                ++i;
            const std::string_view attribute = text_.substr(name, i - name);
            if (attribute == "xmlns" || startsWith(attribute, "xmlns:"))
                ++namespaces;
            while (i < text_.size() && isSpace(text_[i]))
                ++i;
            if (i >= text_.size() || text_[i] != '=')
                return false;
            ++i;
            while (i < text_.size() && isSpace(text_[i]))
                ++i;
            if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\''))
                return false;
            const size_t close = text_.find(text_[i], i + 1);
            if (close == std::string_view::npos)
                return false;
            ++attributes;
            if (attributes > ManifestReader::kMaxAttributes) {
                at_ = close + 1;
                return true;
            }
            i = close + 1;
        }
    }

    std::string_view text_;
    bool entityValue_;
    size_t at_ = 0;
    std::vector<int> scopes_;  // namespace declarations of each open element
    int inScope_ = 0;
};

// Frees an encoding handler found for a name (iconv and ICU handlers own a converter).
struct EncodingHandler {
    explicit EncodingHandler(xmlCharEncodingHandler* value) : handler(value) {}
    ~EncodingHandler() {
        if (handler != nullptr)
            xmlCharEncCloseFunc(handler);
    }
    EncodingHandler(const EncodingHandler&) = delete;
    EncodingHandler& operator=(const EncodingHandler&) = delete;
    xmlCharEncodingHandler* handler;
};

// Frees a libxml2 buffer when it goes out of scope.
struct Buffer {
    Buffer() : buffer(xmlBufferCreate()) {}
    ~Buffer() {
        if (buffer != nullptr)
            xmlBufferFree(buffer);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    xmlBuffer* buffer;
};

// `bytes` converted to UTF-8 with the handler libxml2 uses for the encoding, as far as they
// convert (the parser stops where conversion fails, too).
std::string toUtf8(xmlCharEncodingHandler* handler, std::string_view bytes) {
    std::string out;
    Buffer in;
    Buffer converted;
    if (in.buffer == nullptr || converted.buffer == nullptr)
        throw std::bad_alloc();
    constexpr size_t kChunk = 64 * 1024;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::string_view chunk = bytes.substr(at, kChunk);
        if (xmlBufferAdd(in.buffer, reinterpret_cast<const xmlChar*>(chunk.data()),
                         static_cast<int>(chunk.size())) != 0)
            throw std::bad_alloc();
        // Each call converts what fits its output; 0 leaves a partial sequence for the next
        // chunk; a negative result is where conversion fails.
        for (;;) {
            const int written = xmlCharEncInFunc(handler, converted.buffer, in.buffer);
            out.append(reinterpret_cast<const char*>(xmlBufferContent(converted.buffer)),
                       static_cast<size_t>(xmlBufferLength(converted.buffer)));
            xmlBufferEmpty(converted.buffer);
            if (written < 0)
                return out;
            if (written == 0 || xmlBufferLength(in.buffer) == 0)
                break;
        }
    }
    return out;
}

// The encoding a leading XML declaration names, or empty.
std::string_view declaredEncoding(std::string_view text) {
    // The white space after "<?xml" is required because other processing instructions, such as
    // "<?xml-stylesheet", begin with the same letters. The size test keeps text[5] in range.
    if (!startsWith(text, "<?xml") || text.size() < 6 || !isSpace(text[5]))
        return {};
    const size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    // Steps over the eight letters of "encoding", then over the equals sign and any space around
    // it. From encoding="UTF-8" the result is UTF-8 without its quotes, as a view into the
    // caller's text.
    size_t i = at + 8;
    while (i < declaration.size() && (isSpace(declaration[i]) || declaration[i] == '='))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos)
        return {};
    return declaration.substr(i + 1, close - i - 1);
}

// The document as the markup scan must see it: its own bytes when its encoding keeps ASCII's
// bytes for ASCII's characters, else its text converted to UTF-8 the way libxml2 converts it
// (UTF-16 and UCS-4 recognised from the first bytes, EBCDIC and multi-byte encodings such as
// Shift_JIS from the declaration). Empty `converted` with true: scan `bytes` as they are.
// False: libxml2 knows no converter for the encoding and will refuse the document itself.
bool textForScan(std::string_view bytes, std::string& converted) {
    converted.clear();
    const xmlCharEncoding detected = xmlDetectCharEncoding(
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    xmlCharEncodingHandler* handler = nullptr;
    switch (detected) {
        case XML_CHAR_ENCODING_UTF16LE:
        case XML_CHAR_ENCODING_UTF16BE:
        case XML_CHAR_ENCODING_UCS4LE:
        case XML_CHAR_ENCODING_UCS4BE:
        case XML_CHAR_ENCODING_UCS4_2143:
        case XML_CHAR_ENCODING_UCS4_3412:
            handler = xmlGetCharEncodingHandler(detected);
            break;
        case XML_CHAR_ENCODING_EBCDIC: {
            // The declaration, read in the common EBCDIC code page, names the page in use.
            EncodingHandler common(xmlFindCharEncodingHandler("IBM037"));
            if (common.handler == nullptr)
                return false;
            const std::string head = toUtf8(common.handler, bytes.substr(0, 200));
            const std::string name(declaredEncoding(head));
            handler = xmlFindCharEncodingHandler(name.empty() ? "IBM037" : name.c_str());
            break;
        }
        default: {
            const std::string_view body =
                startsWith(bytes, "\xef\xbb\xbf") ? bytes.substr(3) : bytes;
            const std::string_view name = declaredEncoding(body);
            if (name.empty() || isAsciiCompatible(name))
                return true;
            handler = xmlFindCharEncodingHandler(std::string(name).c_str());
            break;
        }
    }
    if (handler == nullptr)
        return false;
    EncodingHandler owner(handler);
    converted = toUtf8(handler, bytes);
    return true;
}

// The document's bytes as libxml2's input, read in pieces.
struct MemoryInput {
    std::string_view bytes;
    size_t at;

    static int read(void* context, char* buffer, int length) {
        auto* input = static_cast<MemoryInput*>(context);
        const size_t n = std::min(static_cast<size_t>(length), input->bytes.size() - input->at);
        std::memcpy(buffer, input->bytes.data() + input->at, n);
        input->at += n;
        return static_cast<int>(n);
    }
    static int close(void*) { return 0; }
};

ManifestReader* readerOf(void* context) {
    // Works only for a context prepared by parse(), which stores the reader in _private before
    // parsing starts.
    return static_cast<ManifestReader*>(static_cast<xmlParserCtxt*>(context)->_private);
}

// Never lets libxml2 open an external entity or document type: manifests are read from
// memory and nothing else.
xmlParserInputPtr noExternalInput(void*, const xmlChar*, const xmlChar*) {
    return nullptr;
}

void noExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

}  // namespace

void ManifestReader::setSizeLimit(std::size_t bytes) {
    // Zero restores the default, and values above kMaxSizeLimit are lowered to it. A read already
    // under way keeps the limit it started with.
    sizeLimitBytes.store(bytes == 0 ? kDefaultSizeLimit : std::min(bytes, kMaxSizeLimit),
                         std::memory_order_relaxed);
}

std::size_t ManifestReader::sizeLimit() {
    return sizeLimitBytes.load(std::memory_order_relaxed);
}

void ManifestReader::setScanLimit(std::size_t bytes) {
    scanLimitBytes.store(bytes == 0 ? kDefaultScanLimit : bytes, std::memory_order_relaxed);
}

std::size_t ManifestReader::scanLimit() {
    return scanLimitBytes.load(std::memory_order_relaxed);
}

ManifestReader::ManifestReader(std::string path_, std::size_t* scanBytesLeft_)
    : path(std::move(path_)), scanBytesLeft(scanBytesLeft_) {}

std::size_t ManifestReader::readBound() const {
    const std::size_t limit = sizeLimit();
    return scanBytesLeft != nullptr ? std::min(limit, *scanBytesLeft) : limit;
}

std::string ManifestReader::beyondScan() const {
    return " bytes left of the scan's limit of " + std::to_string(scanLimit()) + " bytes";
}

ManifestReader::~ManifestReader() = default;

void ManifestReader::refuse(const std::string& reason) {
    // The reason continues a sentence that begins with the path, so callers pass a verb phrase
    // such as "is not a regular file".
    PlexaLog(logger, PLEXA_LOG_LEVEL_ERROR, kFile, __LINE__, kFunction,
             "Services Library manifest file " + path + " " + reason);
}

void ManifestReader::warn(const std::string& what) {
    PlexaLog(logger, PLEXA_LOG_LEVEL_WARNING, kFile, __LINE__, kFunction,
             "Services Library manifest file " + path + " " + what);
}

int ManifestReader::open() {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        // A path that does not exist is not logged; the caller learns of it from errno alone.
        // Other failures are logged here.
        if (error != ENOENT && error != ENOTDIR)
            refuse(std::string("could not be read: ") + std::strerror(error));
        // Logging may change errno, so the saved value is put back for the caller.
        errno = error;
        return -1;
    }
    // Checked before opening, because opening a FIFO or a device can block or have effects of its
    // own.
    if (!S_ISREG(status.st_mode)) {
        refuse("is not a regular file");
        errno = EINVAL;
        return -1;
    }
    // Non-blocking, in case the file was replaced by a FIFO since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        refuse(std::string("could not be read: ") + std::strerror(error));
        errno = error;
    }
    return fd;
}

bool ManifestReader::readContent(int fd, std::string& content) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        refuse(std::string("could not be read: ") + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse("is not a regular file");
        return false;
    }
    const std::size_t limit = sizeLimit();
    const auto size = static_cast<unsigned long long>(status.st_size);
    if (size > limit) {
        refuse("has " + std::to_string(size) + " bytes, more than the limit of " +
               std::to_string(limit) + " bytes");
        return false;
    }
    const std::size_t bound = readBound();
    if (size > bound) {
        refuse("has " + std::to_string(size) + " bytes, more than the " + std::to_string(bound) +
               beyondScan());
        return false;
    }
    content.reserve(static_cast<std::size_t>(size));
    // The file may grow while it is read: never more than one byte beyond the bound.
    char buffer[8192];
    while (content.size() <= bound) {
        const std::size_t want = std::min(sizeof buffer, bound + 1 - content.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            refuse(std::string("could not be read: ") + std::strerror(errno));
            return false;
        }
    }
    if (content.size() > bound) {
        refuse("has more than the limit of " + std::to_string(bound) + " bytes");
        return false;
    }
    return true;
}

bool ManifestReader::inflate(std::string& content) {
    const ManifestInflater::Format format = ManifestInflater::detect(content);
    if (format == ManifestInflater::Format::Plain)
        return true;
    const std::size_t limit = sizeLimit();
    const std::size_t bound = readBound();
    std::string inflated;
    switch (ManifestInflater::inflate(format, content, bound, inflated)) {
        case ManifestInflater::Result::Inflated:
            content = std::move(inflated);
            return true;
        case ManifestInflater::Result::TooLarge:
            if (bound == limit)
                refuse("is compressed and inflates to more than the limit of " +
                       std::to_string(limit) + " bytes");
            else
                refuse("is compressed and inflates to more than the " + std::to_string(bound) +
                       beyondScan());
            return false;
        case ManifestInflater::Result::Corrupt:
            break;
    }
    refuse("is compressed and could not be inflated: the data is damaged or truncated");
    return false;
}

bool ManifestReader::screen(const std::string& content) {
    std::string converted;
    if (!textForScan(content, converted))
        return true;  // libxml2 refuses an encoding it cannot convert, with its own message
    std::string_view text = converted.empty() ? std::string_view(content) : converted;
    if (startsWith(text, "\xef\xbb\xbf"))
        text.remove_prefix(3);
    const std::string verdict = MarkupScan(text).verdict();
    if (!verdict.empty()) {
        refuse(verdict);
        return false;
    }
    return true;
}

void ManifestReader::onMessage(void* context, xmlError* error) {
    if (error == nullptr)
        return;
    // The structured handler receives the parser context as its data.
    ManifestReader* reader = readerOf(context);
    if (reader == nullptr || reader->messages > kMaxParserMessages)
        return;
    const PlexaLogLevel level =
        error->level == XML_ERR_WARNING ? PLEXA_LOG_LEVEL_WARNING : PLEXA_LOG_LEVEL_ERROR;
    // The first kMaxParserMessages messages are logged, the next one is replaced by this notice,
    // and later ones return at the test above. parse() does not reset the count, so it runs on if
    // the reader is used again.
    if (++reader->messages > kMaxParserMessages) {
        PlexaLog(logger, PLEXA_LOG_LEVEL_WARNING, kFile, __LINE__, kFunction,
                 reader->path + ": further parser messages are not logged");
        return;
    }
    std::string message = error->message != nullptr ? error->message : "";
    // libxml2 ends its messages with a line break, which would split the log entry.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    const std::string file = error->file != nullptr ? error->file : reader->path;
    PlexaLog(logger, level, kFile, __LINE__, kFunction,
             file + ":" + std::to_string(error->line) + ": " + message);
}

void ManifestReader::onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                    const xmlChar* uri, int namespaceCount,
                                    const xmlChar** namespaces, int attributeCount,
                                    int defaultedCount, const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    ManifestReader* reader = readerOf(context);
    reader->namespaceScopes.push_back(namespaceCount);
    reader->namespacesInScope += namespaceCount;
    if (++reader->depth > kMaxDepth) {
        reader->stopped = "nests elements deeper than " + std::to_string(kMaxDepth) + " levels";
    } else if (attributeCount + namespaceCount > kMaxAttributes) {
        reader->stopped =
            "has an element with more than " + std::to_string(kMaxAttributes) + " attributes";
    } else if (reader->namespacesInScope > kMaxNamespaces) {
        reader->stopped = namespacesVerdict();
    }
    if (!reader->stopped.empty()) {
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
}

void ManifestReader::onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                  const xmlChar* uri) {
    ManifestReader* reader = readerOf(context);
    --reader->depth;
    if (!reader->namespaceScopes.empty()) {
        reader->namespacesInScope -= reader->namespaceScopes.back();
        reader->namespaceScopes.pop_back();
    }
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void ManifestReader::onEntityDeclaration(void* context, const xmlChar* name, int type,
                                         const xmlChar* publicId, const xmlChar* systemId,
                                         xmlChar* content) {
    ManifestReader* reader = readerOf(context);
    const std::string entity = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    switch (type) {
        case XML_INTERNAL_PARAMETER_ENTITY:
        case XML_EXTERNAL_PARAMETER_ENTITY:
            // Declared, so that a reference to it is no error, but as an external entity without
            // a source: libxml2 skips references to those.
            reader->warn("declares the parameter entity %" + entity + "; it is not expanded");
            xmlSAX2EntityDecl(context, name, XML_EXTERNAL_PARAMETER_ENTITY, nullptr,
                              reinterpret_cast<const xmlChar*>(""), nullptr);
            return;
        case XML_EXTERNAL_GENERAL_PARSED_ENTITY:
        case XML_EXTERNAL_GENERAL_UNPARSED_ENTITY:
            reader->warn("declares the external entity " + entity + "; it is not loaded");
            break;
        default:
            break;
    }
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

void ManifestReader::onAttributeDeclaration(void* context, const xmlChar* element,
                                            const xmlChar* name, int type, int defaultType,
                                            const xmlChar* defaultValue, xmlEnumeration* values) {
    // libxml2 keeps the defaults declared for an element and, in every start tag of it,
    // compares each with each attribute given: the declarations per element are bounded as
    // the attributes of a start tag are.
    ManifestReader* reader = readerOf(context);
    if (defaultValue != nullptr && element != nullptr &&
        ++reader->declaredDefaults[reinterpret_cast<const char*>(element)] > kMaxAttributes) {
        if (values != nullptr)
            xmlFreeEnumeration(values);
        reader->stopped = "declares more than " + std::to_string(kMaxAttributes) +
                          " attribute defaults for one element";
        xmlStopParser(static_cast<xmlParserCtxt*>(context));
        return;
    }
    xmlSAX2AttributeDecl(context, element, name, type, defaultType, defaultValue, values);
}

xmlDoc* ManifestReader::parse(const std::string& content) {
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(xmlNewParserCtxt(),
                                                                      xmlFreeParserCtxt);
    if (!parser || parser->sax == nullptr)
        return nullptr;
    // The context's own SAX handler: its structured error handler takes libxml2's messages
    // for this parse only, and the guards sit in front of the tree builder.
    parser->_private = this;
    parser->sax->serror = &ManifestReader::onMessage;
    parser->sax->startElementNs = &ManifestReader::onStartElement;
    parser->sax->endElementNs = &ManifestReader::onEndElement;
    parser->sax->entityDecl = &ManifestReader::onEntityDeclaration;
    parser->sax->attributeDecl = &ManifestReader::onAttributeDeclaration;
    parser->sax->resolveEntity = &noExternalInput;
    parser->sax->externalSubset = &noExternalSubset;
    depth = 0;
    namespacesInScope = 0;
    namespaceScopes.clear();
    stopped.clear();
    declaredDefaults.clear();
    // Manifests are local files: no network access. No option substitutes entities, loads a
    // document type or applies attribute defaults: entity references stay references (read,
    // bounded, by firstChildContent) and declared defaults add no attribute.
    constexpr int kOptions = XML_PARSE_NONET;
    // The bytes are handed over in pieces, as from a file: libxml2 then discards what it has
    // parsed, and its lookahead limit (10 MB without XML_PARSE_HUGE) applies to what it holds,
    // not to the offset in the document, so a large manifest reads as a file of it would.
    MemoryInput input{content, 0};
    xmlDoc* document = xmlCtxtReadIO(parser.get(), &MemoryInput::read, &MemoryInput::close, &input,
                                     path.c_str(), nullptr, kOptions);
    if (!stopped.empty()) {
        if (document != nullptr)
            xmlFreeDoc(document);
        refuse(stopped);
        return nullptr;
    }
    return document;
}

xmlDoc* ManifestReader::read(int fd) {
    FileDescriptor file(fd);
    if (file.fd < 0)
        return nullptr;
    std::string content;
    if (!readContent(file.fd, content) || !inflate(content))
        return nullptr;
    if (scanBytesLeft != nullptr)
        *scanBytesLeft -= std::min(*scanBytesLeft, content.size());
    if (!screen(content))
        return nullptr;
    texts = std::make_unique<NodeContentReader>(sizeLimit());
    return parse(content);
}

std::string ManifestReader::firstChildContent(const xmlNode* element) {
    std::string text;
    if (element->children == nullptr)
        return text;
    if (!texts)
        texts = std::make_unique<NodeContentReader>(sizeLimit());
    const bool spentBefore = texts->exhausted();
    if (!texts->read(element->children, text) && !spentBefore) {
        refuse("expands entity references to more than the limit of " +
               std::to_string(sizeLimit()) + " bytes; the text of its " +
               reinterpret_cast<const char*>(element->name) + " element is not used");
    }
    return text;
}

}  // namespace PlexaUnified
