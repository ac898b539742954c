// Reads one library manifest into a libxml2 document, refusing what a manifest may not be.
#pragma once

#include <cstddef>
#include <string>

#include <libxml/tree.h>

namespace PlexaUnified {

// A manifest is a small configuration file. ManifestReader reads one from an opened file and
// parses it from memory, so libxml2 never opens a file or the network itself, and refuses,
// with one error entry naming the file and the reason (logger "library-loader"):
//   - anything but a regular file (a FIFO, a device, a folder), checked on the opened file;
//   - a file larger than the size limit (setSizeLimit; 64 KiB unless the host changes it);
//   - a compressed (gzip) file: compressed manifests are not read;
//   - a document not in an ASCII-compatible encoding (NUL bytes, a UTF-16 mark, EBCDIC, or
//     an encoding declaration other than UTF-8, US-ASCII, ISO-8859-n or windows-125n);
//   - a document that declares entities (in any form: no DTD-defined entity is ever expanded)
//     or any other markup in an internal document-type subset (attribute defaults, elements);
//   - elements nested deeper than kMaxDepth, or an element with more than kMaxAttributes
//     attributes (namespace declarations included). These are checked by a linear scan of the
//     bytes before libxml2 sees them, and again while libxml2 parses.
// libxml2's own messages about the document go to the log (warnings as warnings, errors as
// errors: "<file>:<line>: <message>", at most kMaxParserMessages per manifest) instead of
// standard error; the handler is the parser context's own, so no process or thread setting of
// libxml2 is touched.
//
// Nothing is thrown for the document's content; std::bad_alloc may still leave read().
// Thread-safety: one reader per manifest and thread; the size limit is process-wide and may be
// set from any thread.
class ManifestReader {
public:
    static constexpr std::size_t kDefaultSizeLimit = 64 * 1024;
    static constexpr std::size_t kMaxSizeLimit = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxAttributes = 64;
    static constexpr int kMaxParserMessages = 20;

    // The largest manifest read, in bytes. 0 restores the default; larger values than
    // kMaxSizeLimit are taken as kMaxSizeLimit. Applies to manifests read afterwards.
    static void setSizeLimit(std::size_t bytes);
    static std::size_t sizeLimit();

    explicit ManifestReader(std::string path);
    ManifestReader(const ManifestReader&) = delete;
    ManifestReader& operator=(const ManifestReader&) = delete;

    // Opens the manifest for reading without blocking (a FIFO does not hold the caller) and
    // without following it to anything but a regular file. Returns the descriptor, or -1 with
    // errno set (ENOENT for a missing file or broken link); a special file is refused here
    // with its entry and -1 (errno EINVAL).
    int open();
    // Reads and parses the manifest opened as `fd` (closed here; negative: it could not be
    // opened). Null when it could not be read, was refused (the reason is logged) or is not
    // well-formed XML (libxml2's message is logged). The caller frees the document.
    xmlDoc* read(int fd);

private:
    void refuse(const std::string& reason);
    bool readContent(int fd, std::string& content);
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
    int depth = 0;        // element depth during the parse
    int messages = 0;     // parser messages logged for this manifest
    std::string stopped;  // why the parse was stopped by a guard; empty if it was not
};

}  // namespace PlexaUnified
