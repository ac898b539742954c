// Reads one library manifest into a libxml2 document, refusing what a manifest may not be.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <libxml/tree.h>

namespace PlexaUnified {

class NodeContentReader;

// A manifest is a configuration file. ManifestReader reads one from an opened file and parses
// it from memory, so libxml2 never opens a file or the network itself (no external entity,
// no external document type), and refuses, with one error entry naming the file and the
// reason (logger "library-loader"):
//   - anything but a regular file (a FIFO, a device, a folder), checked on the opened file;
//   - a file larger than the size limit (setSizeLimit; 16 MiB unless the host changes it),
//     or than what is left of its scan's total (setScanLimit; 64 MiB unless changed);
//   - a gzip or xz file that inflates to more than the size limit (or than what is left of
//     its scan's total), or does not inflate;
//   - elements nested deeper than kMaxDepth, or an element with more than kMaxAttributes
//     attributes (namespace declarations included), also inside an entity's replacement
//     text. These are checked by a linear scan before libxml2 parses (on the bytes, or for
//     an encoding that is not ASCII-compatible, such as UTF-16, EBCDIC or Shift_JIS, on the
//     text converted to UTF-8 as libxml2 converts it), and again while libxml2 parses;
//   - more than kMaxNamespaces namespace declarations in scope at one element (libxml2 looks
//     every prefix up through all of them), checked by the same scan and in the parse;
//   - more than kMaxAttributes attribute defaults declared for one element.
// Compressed manifests (gzip, xz) are inflated by the reader, never by libxml2. A document
// type may declare elements, attribute lists, notations and entities: attribute defaults
// are never applied, internal entities are expanded only where the loader reads a text
// (firstChildContent, within the size limit), an external entity is never loaded (a warning
// names it; references to it give nothing) and a parameter entity is never expanded (a
// warning names it).
// libxml2's own messages about the document go to the log (warnings as warnings, errors as
// errors: "<file>:<line>: <message>", at most kMaxParserMessages per manifest) instead of
// standard error; the handler is the parser context's own, so no process or thread setting of
// libxml2 is touched.
//
// Nothing is thrown for the document's content; std::bad_alloc may still leave read() and
// firstChildContent().
// Thread-safety: one reader per manifest and thread; the size limit is process-wide and may be
// set from any thread.
class ManifestReader {
public:
    static constexpr std::size_t kDefaultSizeLimit = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxSizeLimit = 256 * 1024 * 1024;
    static constexpr std::size_t kDefaultScanLimit = 64 * 1024 * 1024;
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxAttributes = 64;
    // Every document the depth and attribute bounds admit stays admitted (manifests that were
    // read before are read again); the running count guards what entities add while parsing.
    static constexpr int kMaxNamespaces = kMaxDepth * kMaxAttributes;
    static constexpr int kMaxParserMessages = 20;

    // The largest manifest read, in bytes, compressed and inflated. 0 restores the default;
    // larger values than kMaxSizeLimit are taken as kMaxSizeLimit. Applies to manifests read
    // afterwards.
    static void setSizeLimit(std::size_t bytes);
    static std::size_t sizeLimit();
    // The most bytes all manifests of one scan may hold together, inflated. 0 restores the
    // default; any other value is taken as it is. Applies to scans started afterwards.
    static void setScanLimit(std::size_t bytes);
    static std::size_t scanLimit();

    // `scanBytesLeft`: what is left of the scan's total (see scanLimit), lowered by the
    // manifest's inflated size once it is read; null: the manifest belongs to no scan.
    explicit ManifestReader(std::string path, std::size_t* scanBytesLeft = nullptr);
    ~ManifestReader();
    ManifestReader(const ManifestReader&) = delete;
    ManifestReader& operator=(const ManifestReader&) = delete;

    // Opens the manifest for reading without blocking (a FIFO does not hold the caller) and
    // without following it to anything but a regular file. Returns the descriptor, or -1 with
    // errno set (ENOENT for a missing file or broken link); a special file is refused here
    // with its entry and -1 (errno EINVAL).
    int open();
    // Reads and parses the manifest opened as `fd` (closed here; negative: it could not be
    // opened). Null when it could not be read, was refused (the reason is logged) or is not
    // well-formed XML (libxml2's message is logged). The caller frees the document, after
    // its last firstChildContent call.
    xmlDoc* read(int fd);

    // The content of the element's first child node of the document read, as
    // xmlNodeGetContent gives it (an entity reference expands to its entity's text); empty
    // when the element has no child. What entity references add to all texts of one
    // manifest is bounded by the size limit: a text beyond it is empty, and the first such
    // text is logged as an error naming its element.
    std::string firstChildContent(const xmlNode* element);

private:
    void refuse(const std::string& reason);
    void warn(const std::string& what);
    std::size_t readBound() const;   // the size limit, or less when the scan has less left
    std::string beyondScan() const;  // " bytes left of the scan's limit of <n> bytes"
    bool readContent(int fd, std::string& content);
    bool inflate(std::string& content);
    bool screen(const std::string& content);
    xmlDoc* parse(const std::string& content);

    static void onMessage(void* context, xmlError* error);
    static void onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri);
    static void onEntityDeclaration(void* context, const xmlChar* name, int type,
                                    const xmlChar* publicId, const xmlChar* systemId,
                                    xmlChar* content);
    static void onAttributeDeclaration(void* context, const xmlChar* element, const xmlChar* name,
                                       int type, int defaultType, const xmlChar* defaultValue,
                                       xmlEnumeration* values);

    std::string path;
    std::size_t* scanBytesLeft;
    int namespacesInScope = 0;         // during the parse
    std::vector<int> namespaceScopes;  // namespace declarations of each open element
    int depth = 0;                     // element depth during the parse
    int messages = 0;                  // parser messages logged for this manifest
    std::string stopped;               // why the parse was stopped by a guard; empty if it was not
    std::unordered_map<std::string, int> declaredDefaults;  // attribute defaults per element
    std::unique_ptr<NodeContentReader> texts;  // entity expansions of the document read
};

}  // namespace PlexaUnified
