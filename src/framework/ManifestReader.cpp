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

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include "foundation/Logging.h"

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

// One limit shared by all readers in the process. Relaxed ordering is enough because no other data
// is published together with the number.
std::atomic<std::size_t> sizeLimitBytes{ManifestReader::kDefaultSizeLimit};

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

// A linear scan of the document's markup: element depth, attributes per element and entity
// declarations. It follows well-formed XML; where the bytes are not well-formed it stops and
// leaves the verdict to libxml2, which stops there too.
class MarkupScan {
public:
    explicit MarkupScan(std::string_view text) : text_(text) {}

    // Empty when the document may be parsed; otherwise why not.
    std::string verdict() {
        int depth = 0;
        while (true) {
            const size_t open = text_.find('<', at_);
            if (open == std::string_view::npos)
                return {};
            at_ = open;
            const std::string_view rest = text_.substr(at_);
            // The order of the tests matters: comments and CDATA sections also begin with "<!" and
            // would otherwise be taken for declarations. Both are skipped whole, so a "<" inside
            // them is not counted as an element.
            if (startsWith(rest, "<!--")) {
                if (!skipPast("-->"))
                    return {};
            } else if (startsWith(rest, "<![CDATA[")) {
                if (!skipPast("]]>"))
                    return {};
            } else if (startsWith(rest, "<?")) {
                if (!skipPast("?>"))
                    return {};
            } else if (startsWith(rest, "<!")) {
                std::string declared = declarations();
                if (!declared.empty())
                    return declared;
                if (!skipPast(">"))
                    return {};
            } else if (startsWith(rest, "</")) {
                --depth;
                if (!skipPast(">"))
                    return {};
            } else {
                // An empty element counts towards the depth while it is open and is taken off
                // again below. For <a><b/></a> the depth goes 1, 2, 1, 0.
                if (++depth > ManifestReader::kMaxDepth)
                    return "nests elements deeper than " +
                           std::to_string(ManifestReader::kMaxDepth) + " levels";
                int attributes = 0;
                bool empty = false;
                if (!startTag(attributes, empty))
                    return {};
                if (attributes > ManifestReader::kMaxAttributes)
                    return "has an element with more than " +
                           std::to_string(ManifestReader::kMaxAttributes) + " attributes";
                if (empty)
                    --depth;
            }
        }
    }

private:
    bool skipPast(std::string_view end) {
        // When the end mark is missing, at_ stays where it was and verdict() ends the scan without
        // a reason, leaving the malformed text to the parser.
        const size_t found = text_.find(end, at_ + 1);
        if (found == std::string_view::npos)
            return false;
        at_ = found + end.size();
        return true;
    }

    // At "<!" that opens no comment or CDATA section: why the declaration (a DOCTYPE with its
    // internal subset) may not be read, or empty. Entities are never allowed; neither are the
    // other markup declarations (attribute defaults would add attributes the scan does not
    // see). Leaves `at_` unchanged.
    std::string declarations() const {
        static const std::string kEntities =
            "declares entities; manifests may not declare entities";
        static const std::string kMarkup =
            "declares markup in its document type; manifests may not declare markup";
        const std::string_view rest = text_.substr(at_);
        if (startsWith(rest, "<!ENTITY"))
            return kEntities;
        if (!startsWith(rest, "<!DOCTYPE"))
            return kMarkup;
        // `quote` holds the quote character that opened the current literal, or 0 outside one.
        // Brackets and ">" within a quoted identifier therefore neither open the subset nor end
        // the declaration.
        char quote = 0;
        bool subset = false;
        for (size_t i = at_ + 2; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (subset && startsWith(text_.substr(i), "<!--")) {
                // Comments are the one construct opening with "<" that the subset may hold. Their
                // text is jumped over, so an apostrophe or the words "<!ENTITY" in it have no
                // effect. `end + 2` is the closing ">", and the loop's own increment steps past
                // it.
                const size_t end = text_.find("-->", i + 4);
                if (end == std::string_view::npos)
                    return {};
                i = end + 2;
            } else if (subset && startsWith(text_.substr(i), "<!ENTITY")) {
                // Tested before the general "<" case below, so that an entity declaration gets its
                // own message.
                return kEntities;
            } else if (subset && (c == '<' || c == '%')) {
                // "%" would begin a parameter-entity reference, which can bring in further
                // declarations, so it is refused like a declaration written out.
                return kMarkup;
            } else if (c == '[') {
                subset = true;
            } else if (c == ']') {
                subset = false;
            } else if (c == '>' && !subset) {
                return {};
            }
        }
        return {};
    }

    // At "<" of a start tag: counts its attributes and moves past its ">". False when the tag
    // does not end well-formed.
    bool startTag(int& attributes, bool& empty) {
        // For <a b="1" c='2'/> the name is skipped first, then each turn of the loop takes one
        // attribute: the count reaches 2, `empty` becomes true and at_ ends just behind the ">".
        // Namespace declarations look like attributes here and are counted too, which matches the
        // sum that onStartElement() checks.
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
            while (i < text_.size() && text_[i] != '=' && !isSpace(text_[i]) && text_[i] != '>')
                ++i;
            while (i < text_.size() && isSpace(text_[i]))
                ++i;
            if (i >= text_.size() || text_[i] != '=')
                return false;
            ++i;
            while (i < text_.size() && isSpace(text_[i]))
                ++i;
            if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\''))
                return false;
            // Looks for the same quote character that opened the value, so a ">" or the other kind
            // of quote inside it does not end the tag.
            const size_t close = text_.find(text_[i], i + 1);
            if (close == std::string_view::npos)
                return false;
            ++attributes;
            // Stops at the first attribute over the limit instead of walking the rest of the tag.
            // Returning true is needed here: with false, verdict() would treat the tag as
            // malformed and not report the excess.
            if (attributes > ManifestReader::kMaxAttributes) {
                at_ = close + 1;
                return true;
            }
            i = close + 1;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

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

ManifestReader* readerOf(void* context) {
    // Works only for a context prepared by parse(), which stores the reader in _private before
    // parsing starts.
    return static_cast<ManifestReader*>(static_cast<xmlParserCtxt*>(context)->_private);
}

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

ManifestReader::ManifestReader(std::string path_) : path(std::move(path_)) {}

void ManifestReader::refuse(const std::string& reason) {
    // The reason continues a sentence that begins with the path, so callers pass a verb phrase
    // such as "is not a regular file".
    PlexaLog(logger, PLEXA_LOG_LEVEL_ERROR, kFile, __LINE__, kFunction,
             "Services Library manifest file " + path + " " + reason);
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
    // Asks the descriptor, not the path, so the type and size belong to the file that was really
    // opened, even if the path was replaced after open() looked at it.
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
    content.reserve(static_cast<std::size_t>(size));
    // The file may grow while it is read: never more than one byte beyond the limit.
    char buffer[8192];
    while (content.size() <= limit) {
        // The one extra byte tells a file at the limit from one above it. With a limit of 10000,
        // the requests are for 8192 and then 1809 bytes if the first is filled; 10001 bytes in
        // hand prove the file too large, while a file of exactly 10000 ends with a read of zero.
        const std::size_t want = std::min(sizeof buffer, limit + 1 - content.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // A read interrupted by a signal is simply tried again; other errors give up the whole
            // manifest.
            refuse(std::string("could not be read: ") + std::strerror(errno));
            return false;
        }
    }
    if (content.size() > limit) {
        refuse("has more than the limit of " + std::to_string(limit) + " bytes");
        return false;
    }
    return true;
}

bool ManifestReader::screen(const std::string& content) {
    const std::string_view text(content);
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
        static_cast<unsigned char>(text[1]) == 0x8b) {
        refuse("is compressed; compressed manifests are not read");
        return false;
    }
    // The scan compares single bytes with ASCII markup, so text in wider encodings has to be
    // turned away first. Without a byte order mark, UTF-16 still shows itself by zero bytes: its
    // "<" is 3c 00 or 00 3c.
    const bool utf16Mark = startsWith(text, "\xfe\xff") || startsWith(text, "\xff\xfe");
    if (utf16Mark || startsWith(text, "\x4c\x6f\xa7\x94") ||
        text.find('\0') != std::string_view::npos) {
        refuse("is not in an ASCII-compatible encoding");
        return false;
    }
    // The UTF-8 byte order mark is left out of the view because declaredEncoding() expects "<?xml"
    // at the very start. The parser later receives the content with the mark still in place.
    std::string_view body = startsWith(text, "\xef\xbb\xbf") ? text.substr(3) : text;
    const std::string_view encoding = declaredEncoding(body);
    // A manifest that names no encoding passes, since XML then defaults to UTF-8.
    if (!encoding.empty() && !isAsciiCompatible(encoding)) {
        refuse("declares the encoding " + std::string(encoding) +
               "; manifests are UTF-8, US-ASCII, ISO-8859-n or windows-125n");
        return false;
    }
    const std::string verdict = MarkupScan(body).verdict();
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
    if (++reader->depth > kMaxDepth) {
        reader->stopped = "nests elements deeper than " + std::to_string(kMaxDepth) + " levels";
    } else if (attributeCount + namespaceCount > kMaxAttributes) {
        reader->stopped =
            "has an element with more than " + std::to_string(kMaxAttributes) + " attributes";
    }
    // The element is passed on to the tree builder only while no guard has objected, so the one
    // that breaks a limit adds no node. `stopped` also keeps out any start tag reported after an
    // earlier refusal.
    if (!reader->stopped.empty()) {
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
}

void ManifestReader::onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                  const xmlChar* uri) {
    // Balances the increment in onStartElement(); libxml2 reports an end for empty elements as
    // well, so siblings do not add up as depth.
    --readerOf(context)->depth;
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void ManifestReader::onEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*,
                                         const xmlChar*, xmlChar*) {
    ManifestReader* reader = readerOf(context);
    // Stands in for libxml2's own handler and does not call it, so the entity is not registered in
    // the document.
    reader->stopped = "declares entities; manifests may not declare entities";
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void ManifestReader::onAttributeDeclaration(void* context, const xmlChar*, const xmlChar*, int, int,
                                            const xmlChar*, xmlEnumeration* values) {
    // libxml2 hands the enumeration over to this callback, so it has to be freed here even though
    // the declaration is refused.
    if (values != nullptr)
        xmlFreeEnumeration(values);
    ManifestReader* reader = readerOf(context);
    reader->stopped = "declares markup in its document type; manifests may not declare markup";
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

xmlDoc* ManifestReader::parse(const std::string& content) {
    // xmlCtxtReadMemory takes the length as an int, and a larger size would be cut by the cast
    // below.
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
    // Clears what an earlier parse by the same reader may have left: a stopped parse can end with
    // elements still open and a reason still set.
    depth = 0;
    stopped.clear();
    // Manifests are local files: no network access; entities are never substituted (and a
    // document declaring one is refused above and by the guard).
    constexpr int kOptions = XML_PARSE_NONET;
    xmlDoc* document =
        xmlCtxtReadMemory(parser.get(), content.data(), static_cast<int>(content.size()),
                          path.c_str(), nullptr, kOptions);
    // The guards' reason is checked before the document, because a stopped parse may still hand
    // back a partial tree, which must be freed and not returned.
    if (!stopped.empty()) {
        if (document != nullptr)
            xmlFreeDoc(document);
        refuse(stopped);
        return nullptr;
    }
    // The document outlives the parser context, and the caller has to release it with xmlFreeDoc.
    // It is null when libxml2 could not parse the text; its messages have then gone through
    // onMessage().
    return document;
}

xmlDoc* ManifestReader::read(int fd) {
    // Takes over the descriptor, which is closed on every return, so the caller must not close it
    // again. A failed open() can be passed straight in: -1 gives null.
    FileDescriptor file(fd);
    if (file.fd < 0)
        return nullptr;
    std::string content;
    if (!readContent(file.fd, content) || !screen(content))
        return nullptr;
    return parse(content);
}

}  // namespace PlexaUnified
