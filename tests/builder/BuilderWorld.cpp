// The reflection of the builder tests' world, registered with the builder.
#include "BuilderWorld.h"

#include <mutex>

#include "reflection/EnumerationBuilder.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/StructureBuilder.h"

namespace buildertest {

// Describes the builder tests' types to the reflection registry: first the enumeration and
// structure with their text forms, then the object, the callback and finally the workshop service
// whose members use them. The call_once flag makes repeated or concurrent calls run the
// registration a single time per process, so a fixture can call it without tracking who came
// first.
void reflectWorld() {
    static std::once_flag once;
    std::call_once(once, [] {
        using W = Workshop;
        using PlexaUnified::overload;
        PlexaUnified::enumeration<Colour>(
            {{"Red", Colour::Red}, {"Green", Colour::Green}, {"Blue", Colour::Blue}})
            .property("warm", [](Colour c) { return c == Colour::Red; });
        PlexaUnified::structure<Point>()
            .parse([](const std::string& text) -> std::optional<Point> {
                auto comma = text.find(',');
                // Without a comma the text is no point, and nullopt says so. With "3,4" the comma
                // is at 1, so the halves "3" and "4" give {3, 4}, the same form that the text
                // function below writes.
                if (comma == std::string::npos)
                    return std::nullopt;
                return Point{std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1))};
            })
            .parseList([](const std::string& text) -> std::optional<std::vector<Point>> {
                // Sizes the list from its separators and leaves the points at their defaults:
                // "1,2|3,4" holds one '|' and gives two points, each {0, 0}. That is enough for
                // pointCount, which reads just the size. Empty text must be tested first, or it
                // would count as one point.
                return std::vector<Point>(
                    text.empty() ? 0 : 1 + std::count(text.begin(), text.end(), '|'));
            })
            .text([](const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); })
            .field("x", &Point::x)
            .field("y", &Point::y);
        PlexaUnified::reflect<Item>().property("name", &Item::getName);
        PlexaUnified::reflect<Listener>().property("heard", [](Listener& l) { return l.heard; });
        // Workshop has no kReflectedName, so its name is given here. The overload helper picks one
        // describe by parameter type, since &W::describe alone is ambiguous. The last lambda of
        // "shout" limits its text to under five characters: "four" passes, "hello" does not.
        PlexaUnified::reflect<W>("Workshop")
            .serviceProperties()
            .property("title", &W::getTitle, &W::setTitle, "title",
                      [](const std::string& title) { return !title.empty(); })
            .property("colour", &W::getColour, &W::setColour, nullptr)
            .property("favourite", &W::getFavourite, &W::setFavourite, nullptr)
            .listProperty("items", &W::getItems, "items", &W::lastChange)
            .property("numbers", &W::numbers)
            .method("echo", &W::echo, {"text"})
            .method("add", &W::add, {"a", "b"})
            .method("widen", &W::widen, {"value"})
            .method("count", &W::count, {"values"})
            .method("half", &W::half, {"value"})
            .method("negate", &W::negate, {"value"})
            .method("initial", &W::initial, {"text"})
            .method("wide", &W::wide, {"text"})
            .method("keep", &W::keep, {"secret"})
            .method("words", &W::words)
            .method("next", &W::next, {"colour"})
            .method("colourCount", &W::colourCount, {"colours"})
            .method("mirror", &W::mirror, {"point"})
            .method("pointCount", &W::pointCount, {"points"})
            .method("makeItem", &W::makeItem, {"name"})
            .method("items", &W::getItems)
            .method("nameOf", &W::nameOf, {"item"})
            .method("itemCount", &W::itemCount, {"items"})
            .method("listen", &W::listen, {"listener"})
            .method("fail", &W::fail)
            .method("describe", overload<int>(&W::describe), {"value"})
            .method("describe", overload<const std::string&>(&W::describe), {"value"})
            .method(
                "shout", [](W& w, const std::string& text) { return w.echo(text) + "!"; }, {"text"},
                [](const W&, const std::string& text) { return text.size() < 5; });
    });
}

}  // namespace buildertest
