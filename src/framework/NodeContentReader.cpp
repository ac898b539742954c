// The content of manifest nodes, as xmlNodeGetContent gives it, within an expansion budget.
#include "framework/internal/NodeContentReader.h"

#include <libxml/entities.h>

namespace PlexaUnified {

NodeContentReader::NodeContentReader(std::size_t budget) : budget_(budget) {}

bool NodeContentReader::read(const xmlNode* node, std::string& text) {
    text.clear();
    if (node != nullptr && !append(node, text)) {
        text.clear();
        exhausted_ = true;
        return false;
    }
    return true;
}

bool NodeContentReader::spend(std::size_t bytes) {
    if (bytes > budget_)
        return false;
    budget_ -= bytes;
    return true;
}

// A node's own content: document text, which costs nothing from the budget.
bool NodeContentReader::appendContent(const xmlNode* node, std::string& text) {
    if (node->content != nullptr)
        text += reinterpret_cast<const char*>(node->content);
    return true;
}

bool NodeContentReader::append(const xmlNode* node, std::string& text) {
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return appendContent(node, text);
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
            return appendElement(node, text);
        case XML_ENTITY_REF_NODE:
            return appendEntity(node, text);
        default:
            return true;
    }
}

// The descendants' text and CDATA in document order, entity references expanded; walked
// without recursion, as deep as the element goes.
bool NodeContentReader::appendElement(const xmlNode* element, std::string& text) {
    const xmlNode* at = element;
    while (at != nullptr) {
        if (at->type == XML_TEXT_NODE || at->type == XML_CDATA_SECTION_NODE) {
            if (!appendContent(at, text))
                return false;
        } else if (at->type == XML_ENTITY_REF_NODE) {
            if (!appendEntity(at, text))
                return false;
        }
        // An entity reference's children are the entity's declaration: not descended into.
        if (at->children != nullptr && at->type != XML_ENTITY_REF_NODE &&
            at->children->type != XML_ENTITY_DECL) {
            at = at->children;
            continue;
        }
        if (at == element)
            break;
        while (at != nullptr && at != element && at->next == nullptr)
            at = at->parent;
        if (at == nullptr || at == element)
            break;
        at = at->next;
    }
    return true;
}

bool NodeContentReader::appendEntity(const xmlNode* reference, std::string& text) {
    const xmlEntity* entity = xmlGetDocEntity(reference->doc, reference->name);
    if (entity == nullptr)
        return true;
    // References into the map stay valid while it grows.
    auto [found, inserted] = expansions_.try_emplace(entity);
    Expansion& expansion = found->second;
    if (inserted) {
        bool within = true;
        for (const xmlNode* child = entity->children; within && child != nullptr;
             child = child->next)
            within = append(child, expansion.text);
        if (!within)
            return false;
        expansion.done = true;
    } else if (!expansion.done) {
        return false;  // an entity that refers to itself
    }
    if (!spend(expansion.text.size()))
        return false;
    text += expansion.text;
    return true;
}

}  // namespace PlexaUnified
