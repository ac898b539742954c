// Reads the content of a manifest's nodes as xmlNodeGetContent does, with entities bounded.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include <libxml/tree.h>

namespace PlexaUnified {

// The text of a node as xmlNodeGetContent gives it (a text, CDATA, comment or processing
// instruction node's own content; the text and CDATA of an element's descendants; an entity
// reference expanded to the content of the entity's nodes, recursively; an undeclared entity
// gives nothing), but with a budget on what entity references contribute.
//
// Each entity's expansion is computed once per document and kept, so nested entities cost
// their expanded size, not the number of paths through them. The budget counts the bytes
// copied from one expansion into another or into a returned text (an entity's own text is
// document text and costs nothing), so the memory and time of all reads together stay within
// the document's size plus the budget. Once the budget is spent, a text that needs more is
// not produced; texts without entity references still are.
//
// Not thread-safe: one reader per document and thread. The document must outlive the reader.
class NodeContentReader {
public:
    // `budget`: the bytes entity references may contribute, over every text read.
    explicit NodeContentReader(std::size_t budget);
    NodeContentReader(const NodeContentReader&) = delete;
    NodeContentReader& operator=(const NodeContentReader&) = delete;

    // The content of `node` into `text`. False, with `text` empty, when expanding its entity
    // references would exceed the remaining budget (or an entity refers to itself).
    bool read(const xmlNode* node, std::string& text);

    // True once a read was refused for the budget.
    bool exhausted() const { return exhausted_; }

private:
    bool append(const xmlNode* node, std::string& text);
    bool appendContent(const xmlNode* node, std::string& text);
    bool appendElement(const xmlNode* element, std::string& text);
    bool appendEntity(const xmlNode* reference, std::string& text);
    bool spend(std::size_t bytes);

    struct Expansion {
        std::string text;
        bool done = false;  // false while it is being computed
    };
    std::size_t budget_;
    bool exhausted_ = false;
    std::unordered_map<const xmlEntity*, Expansion> expansions_;
};

}  // namespace PlexaUnified
