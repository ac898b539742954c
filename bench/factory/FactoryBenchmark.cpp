// Factory benchmarks: LoadManifests over 1 000 manifests, the costliest manifests the loader
// admits, and service lookups, each beside a plain peer doing the same work without the
// framework.
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "TovikCoreUtils/FileUtils.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "plexalogger.h"

namespace {

// These two set the size of the standard data set: 1000 × 10 gives 10 000 services, with ids 1 to
// 10 000. Item rates are computed from kLibraries rather than from what was loaded, so a benchmark
// that reports them has to work on the set made with the default argument.
constexpr int kLibraries = 1000;
constexpr int kServicesPerLibrary = 10;

// A resources folder with `libraries` manifests of kServicesPerLibrary services each, made once
// per process and removed at exit. use() makes it the resources folder the factory reads.
class GeneratedResources {
public:
    explicit GeneratedResources(int libraries = kLibraries) {
        // mkdtemp overwrites the six X characters in place and creates the folder, so the pattern
        // has to be a writable string that ends in them.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plexa-factory-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (int library = 0; library < libraries; ++library) {
            const std::string name = "Library" + std::to_string(library);
            const std::string folder = root_ + "/services/" + name;
            std::filesystem::create_directories(folder);
            std::ostringstream xml;
            xml << "<?xml version=\"1.0\"?>\n<library>\n  <name>" << name << "</name>\n  <path>"
                << name << "</path>\n  <services>\n";
            for (int s = 0; s < kServicesPerLibrary; ++s) {
                xml << "    <service name=\"" << serviceName(library, s) << "\" id=\""
                    << serviceId(library, s) << "\"/>\n";
            }
            xml << "  </services>\n</library>\n";
            const std::string manifest = folder + "/" + name + ".xml";
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the manifest is complete on disk before anything reads it.
            std::ofstream(manifest) << xml.str();
            manifests_.push_back(manifest);
        }
        use();
    }
    // The resources folder is one setting for the whole process, and several benchmarks here
    // change it. Each benchmark that runs Init therefore has to select its own folder first, even
    // when that folder was made earlier.
    void use() const { TovikCoreUtils::FileUtils::setResourcesDirectory(root_); }
    ~GeneratedResources() {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing a filesystem_error out of the destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    static std::string serviceName(int library, int s) {
        return "Service" + std::to_string(library) + "_" + std::to_string(s);
    }
    // Ids are consecutive across libraries and start at 1: library 3, service 4 gets 3 * 10 + 4 +
    // 1 = 35. They stay unique as long as s is below kServicesPerLibrary.
    static unsigned int serviceId(int library, int s) {
        return static_cast<unsigned int>(library * kServicesPerLibrary + s + 1);
    }
    const std::vector<std::string>& manifests() const { return manifests_; }

private:
    std::string root_;
    std::vector<std::string> manifests_;
};

// The set is built on the first call and shared by later ones. The constructor selects its folder
// only that first time, so callers that depend on the selection call use() as well.
GeneratedResources& resources() {
    static GeneratedResources generated;
    return generated;
}

// What the peers collect from one manifest, as the loader's record does.
struct PlainRecord {
    std::string name;
    std::string path;
    std::vector<std::string> serviceNames;
    std::vector<unsigned int> serviceIds;
};

// libxml2 keeps an attribute's value as a list of child nodes, so the pieces are joined in order.
// An attribute without children gives an empty string.
std::string attributeText(const xmlAttr* attribute) {
    std::string value;
    for (const xmlNode* child = attribute->children; child != nullptr; child = child->next)
        if (child->content != nullptr)
            value += reinterpret_cast<const char*>(child->content);
    return value;
}

// Reads the first child only, but with all the text below it: for <name><b>&e;</b></name> that
// child is <b>, and the result is the expanded entity. An element without children gives an empty
// string.
std::string firstChildText(const xmlNode* element) {
    if (element->children == nullptr)
        return {};
    // xmlNodeGetContent returns a new buffer that the caller owns, so it is copied into the string
    // and then released with xmlFree.
    xmlChar* content = xmlNodeGetContent(element->children);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// Collects the record in one pass over the root's children. A null document or a missing root
// gives an empty record, so callers can pass a failed parse straight in. The document stays theirs
// to free. When an element is repeated, the last one wins: in the entities shape the closing
// <name>Worst</name> replaces the long text read before it.
PlainRecord walk(xmlDoc* document, const std::string& manifest) {
    PlainRecord record;
    const xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root == nullptr)
        return record;
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (named(node, "name")) {
            record.name = firstChildText(node);
        } else if (named(node, "path")) {
            // The library path is taken relative to the manifest's own folder:
            // "/r/services/Library0/Library0.xml" with the path text "Library0" gives
            // "/r/services/Library0/Library0.so".
            record.path =
                manifest.substr(0, manifest.rfind('/')) + "/" + firstChildText(node) + ".so";
        } else if (named(node, "services")) {
            for (const xmlNode* item = node->children; item != nullptr; item = item->next) {
                if (!named(item, "service"))
                    continue;
                // Names and ids are appended independently as the attributes are met. Equal
                // positions in the two vectors belong to the same service only if every service
                // element carries both attributes, as the generated ones do.
                for (const xmlAttr* a = item->properties; a != nullptr; a = a->next) {
                    if (xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>("name")))
                        record.serviceNames.push_back("class " + attributeText(a));
                    else if (xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>("id")))
                        record.serviceIds.push_back(
                            static_cast<unsigned int>(std::atoi(attributeText(a).c_str())));
                }
            }
        }
    }
    return record;
}

// Reads in blocks of 4096 bytes until fread returns 0. A file that cannot be opened gives the same
// empty string as an empty file.
std::string readFile(const std::string& path) {
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

// Times Init alone: Reset runs with the clock stopped, so clearing the previous load is not
// charged to the next one. The factory object itself is made once, outside the loop.
void BM_LoadManifests(benchmark::State& state) {
    resources().use();
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    for (auto _ : state) {
        factory->Init();  // LoadManifests over every manifest
        state.PauseTiming();
        factory->Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLibraries);
}
BENCHMARK(BM_LoadManifests)->Unit(benchmark::kMillisecond);

// LoadManifests over range(0) manifests: the time per manifest should stay flat.
void BM_LoadManifestsScaling(benchmark::State& state) {
    // The library may call this function several times for one argument while it settles on an
    // iteration count. Keeping the sets in a static map means the 10 000 folders of the largest
    // one are written once, and they are removed when the map is destroyed at exit.
    static std::map<int, std::unique_ptr<GeneratedResources>> sets;
    const int count = static_cast<int>(state.range(0));
    auto& set = sets[count];
    if (!set)
        set = std::make_unique<GeneratedResources>(count);
    set->use();
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    for (auto _ : state) {
        factory->Init();
        state.PauseTiming();
        factory->Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadManifestsScaling)
    ->ArgName("manifests")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_PlainXmlReadFile(benchmark::State& state) {
    const auto& manifests = resources().manifests();
    for (auto _ : state) {
        // The vector is local to the iteration, so every pass starts empty, and releasing the
        // records falls inside the timed part.
        std::vector<std::shared_ptr<PlainRecord>> records;
        for (const std::string& manifest : manifests) {
            // The parse may return null; both walk and xmlFreeDoc accept that, so no separate
            // branch is needed.
            xmlDoc* document = xmlReadFile(manifest.c_str(), nullptr, XML_PARSE_NONET);
            records.push_back(std::make_shared<PlainRecord>(walk(document, manifest)));
            xmlFreeDoc(document);
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kLibraries);
}
BENCHMARK(BM_PlainXmlReadFile)->Unit(benchmark::kMillisecond);

// Differs from the read-file peer only in who reads the file: here readFile loads the bytes first
// and libxml2 parses them from memory. The content has to outlive the parse call, which it does as
// a local of the loop body.
void BM_PlainXmlReadMemory(benchmark::State& state) {
    const auto& manifests = resources().manifests();
    for (auto _ : state) {
        std::vector<std::shared_ptr<PlainRecord>> records;
        for (const std::string& manifest : manifests) {
            const std::string content = readFile(manifest);
            xmlDoc* document = xmlReadMemory(content.data(), static_cast<int>(content.size()),
                                             manifest.c_str(), nullptr, XML_PARSE_NONET);
            records.push_back(std::make_shared<PlainRecord>(walk(document, manifest)));
            xmlFreeDoc(document);
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kLibraries);
}
BENCHMARK(BM_PlainXmlReadMemory)->Unit(benchmark::kMillisecond);

// The costliest manifests the loader still admits: the default size limit (16 MiB) of the
// shapes below, each within the limits on depth (32) and attributes per element (64). Each is
// read by Init as the only manifest, beside plain libxml2 parsing the same bytes. Entities: a
// name whose first child expands one entity to about half the limit (a text the loader reads
// whole, then does not take for its length). Gzip: the services shape stored compressed.
enum class Shape { Typical, Services, Attributes, Namespaces, Entities, Gzip };

std::string worstManifest(Shape shape) {
    const size_t kLimit = PlexaUnified::UnifiedFactory::getManifestSizeLimit();
    const std::string head =
        "<?xml version=\"1.0\"?>\n<library><name>Worst</name><path>Worst</path>";
    std::string body;
    std::string tail = "</library>\n";
    // Appends next(0), next(1) and so on until a piece would push head, body and tail together
    // past the limit, and drops that piece. The result is never longer than the limit and falls
    // short of it by less than one piece. The tail is counted too, so a case that extends it has
    // to do so before calling fill.
    auto fill = [&](auto&& next) {
        for (int i = 0;; ++i) {
            std::string piece = next(i);
            if (head.size() + body.size() + piece.size() + tail.size() > kLimit)
                break;
            body += piece;
        }
    };
    switch (shape) {
        case Shape::Typical:
            body = "<services><service name=\"S\" id=\"1\"/></services>";
            break;
        case Shape::Services:
            body = "<services>";
            tail = "</services>" + tail;
            // Entries grow with the number of digits: the first, <service name="S0" id="0"/>,
            // takes 27 bytes, and each further digit in i adds two.
            fill([](int i) {
                return "<service name=\"S" + std::to_string(i) + "\" id=\"" + std::to_string(i) +
                       "\"/>";
            });
            break;
        case Shape::Attributes:
            // Elements of 64 attributes each, as many as fit.
            fill([](int) {
                std::string element = "<x";
                // The names a0 to a63 differ because XML forbids repeating an attribute within an
                // element.
                for (int a = 0; a < 64; ++a)
                    element += " a" + std::to_string(a) + "=\"\"";
                return element + "/>";
            });
            break;
        case Shape::Namespaces:
            // One element below the root declaring the 64 prefixes a scope may hold, then
            // elements of 64 prefixed attributes: each prefix is looked up among the 64.
            body += "<n";
            // Each prefix gets its own URI, u0 to u63. The elements below use the same local name
            // "a" under every prefix, and two prefixes bound to one URI would make those
            // attributes duplicates, which the namespace rules forbid.
            for (int p = 0; p < 64; ++p)
                body += " xmlns:p" + std::to_string(p) + "=\"u" + std::to_string(p) + "\"";
            body += ">";
            tail = "</n>" + tail;
            fill([](int) {
                std::string element = "<y";
                for (int a = 0; a < 64; ++a)
                    element += " p" + std::to_string(a) + ":a=\"\"";
                return element + "/>";
            });
            break;
        case Shape::Entities: {
            // Half of the limit less 512 bytes: at 16 MiB this is (16777216 - 512) / 2 = 8388352
            // characters. The file holds the value once, in the declaration, and the single
            // reference expands it once more while the name is read.
            const std::string value((kLimit - 512) / 2, 'E');
            return "<?xml version=\"1.0\"?>\n<!DOCTYPE library [<!ENTITY e \"" + value +
                   "\">]><library><name>Worst</name><name><b>&e;</b></name><name>Worst</name>"
                   "<path>Worst</path><services><service name=\"S\" id=\"1\"/></services>"
                   "</library>\n";
        }
        case Shape::Gzip:
            // Returns the uncompressed text; WorstResources compresses it when it writes the file.
            return worstManifest(Shape::Services);
    }
    return head + body + tail;
}

std::string gzipped(const std::string& text) {
    z_stream stream{};
    // Window bits of 15 + 16 ask zlib for the largest window and a gzip header and trailer instead
    // of the zlib ones.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream and gives an upper limit for the compressed size.
    // With that much room, one deflate call with Z_FINISH completes the stream, and the string is
    // then cut to the bytes really written.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The process's peak and current resident memory, in MiB.
double peakResidentMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is a high-water mark for the whole process and does not
    // fall when memory is freed.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The second number in statm is the resident set in pages: 25 600 pages of 4096 bytes give 100
// MiB. If the file cannot be read, both values stay 0 and so does the result.
double residentMiB() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Owns a temporary folder with a single manifest of the given shape and removes it on destruction.
// Unlike GeneratedResources, the constructor does not select the folder, so use() has to be called
// before Init.
class WorstResources {
public:
    explicit WorstResources(Shape shape) : text_(worstManifest(shape)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plexa-worst-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ + "/services/Worst");
        manifest_ = root_ + "/services/Worst/Worst.xml";
        std::ofstream(manifest_, std::ios::binary)
            << (shape == Shape::Gzip ? gzipped(text_) : text_);
    }
    ~WorstResources() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void use() const { TovikCoreUtils::FileUtils::setResourcesDirectory(root_); }
    const std::string& manifest() const { return manifest_; }
    // This is the text before any compression. For the gzip shape the byte rate therefore counts
    // inflated bytes and can be compared with that of the services shape.
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string root_;
    std::string manifest_;
};

// Makes each shape on first request and keeps it until exit, text included, so repeated calls of a
// benchmark function do not generate up to 16 MiB again.
WorstResources& worst(Shape shape) {
    static std::map<Shape, std::unique_ptr<WorstResources>> made;
    auto& entry = made[shape];
    if (!entry)
        entry = std::make_unique<WorstResources>(shape);
    return *entry;
}

void BM_WorstAdmittedManifest(benchmark::State& state) {
    // The argument is cast straight to Shape, so the order of the enumerators has to match the
    // numbers listed at the registration.
    const WorstResources& resources = worst(static_cast<Shape>(state.range(0)));
    resources.use();
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    // This first load is not timed. It shows whether the manifest yields its one record, and the
    // Reset after the check lets the timed runs start from a cleared factory.
    factory->Init();
    // A manifest libxml2 itself refuses (the namespaces shape at 16 MiB: "Huge input lookup")
    // is still timed: the time is spent before the refusal.
    if (factory->getLibraryRecords().size() != 1)
        state.SetLabel("refused");
    factory->Reset();
    for (auto _ : state) {
        factory->Init();
        state.PauseTiming();
        factory->Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(resources.text().size()));
}
BENCHMARK(BM_WorstAdmittedManifest)
    ->ArgName("shape")  // 0 typical, 1 services, 2 attributes, 3 namespaces, 4 entities, 5 gzip
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond);

// One scan of a folder of `manifests` copies of the worst services-shape manifest the default
// admits, each listing its own ids, under the default scan limit (which reads four of them).
// Counters: the process's peak resident memory (run this benchmark alone, with --benchmark_filter,
// for the peak to be its own) and the resident memory the records keep after Init.
void BM_WorstAdmittedScan(benchmark::State& state) {
    const int manifests = static_cast<int>(state.range(0));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plexa-scan-bench-XXXXXX").string();
    const std::string root = ::mkdtemp(pattern.data());
    const std::string text = worstManifest(Shape::Services);
    for (int m = 0; m < manifests; ++m) {
        const std::string name = "Worst" + std::to_string(m);
        std::filesystem::create_directories(root + "/services/" + name);
        // Ids of manifest m start at m * 10^6: the "id=\"" texts get a prefix.
        std::string own;
        // An entry takes at least 27 bytes and gains one prefix of at most three digits for 100
        // manifests, about 11 percent. An extra eighth is therefore enough to avoid regrowing the
        // string.
        own.reserve(text.size() + text.size() / 8);
        const std::string prefix = std::to_string(m + 1);
        // Copies the text up to and including each id=" and then inserts the prefix, so with m = 0
        // the id "5" becomes "15". After the last match the remainder is copied and the loop ends.
        for (size_t at = 0;;) {
            const size_t id = text.find("id=\"", at);
            own.append(text, at, id == std::string::npos ? std::string::npos : id + 4 - at);
            if (id == std::string::npos)
                break;
            own += prefix;
            at = id + 4;
        }
        // Keep it within the limit: drop entries from the end if the prefixes made it longer.
        while (own.size() > PlexaUnified::UnifiedFactory::getManifestSizeLimit()) {
            // The space after "<service" matters: without it the search could stop at the
            // enclosing <services> tag. Only whole entries are cut, so the closing tags stay in
            // place and the manifest remains well formed.
            const size_t last = own.rfind("<service ");
            own.erase(last, own.find("/>", last) + 2 - last);
        }
        std::ofstream(root + "/services/" + name + "/" + name + ".xml", std::ios::binary) << own;
    }
    TovikCoreUtils::FileUtils::setResourcesDirectory(root);
    // Taken after the files are written and while the source text is still held, so that text does
    // not count towards the memory kept.
    const double before = residentMiB();
    double kept = 0;
    size_t records = 0;
    for (auto _ : state) {
        auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
        factory->Init();
        state.PauseTiming();
        records = factory->getLibraryRecords().size();
        // Measured before Reset, while the factory still holds its records. Freed memory that the
        // allocator has not handed back to the system is counted as well.
        kept = residentMiB() - before;
        factory->Reset();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    state.counters["kept_MiB"] = kept;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
// A fixed single iteration means the function runs without trial calls to find a count. That
// matters at 100 manifests, where each call writes about 1.6 GiB.
BENCHMARK(BM_WorstAdmittedScan)
    ->ArgName("manifests")
    ->Arg(1)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_PlainXmlReadMemoryWorst(benchmark::State& state) {
    const WorstResources& resources = worst(static_cast<Shape>(state.range(0)));
    for (auto _ : state) {
        const std::string content = readFile(resources.manifest());
        xmlDoc* document = xmlReadMemory(content.data(), static_cast<int>(content.size()),
                                         resources.manifest().c_str(), nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(walk(document, resources.manifest()));
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(resources.text().size()));
}
// Only shapes 0 to 3 are registered. The file of shape 5 is gzip data, which xmlReadMemory does
// not inflate.
BENCHMARK(BM_PlainXmlReadMemoryWorst)
    ->ArgName("shape")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// A stand-alone target for lookups to return. Its own name and id play no part in the keys, which
// are passed to the registry separately.
class BenchService : public PlexaUnified::UnifiedService {
public:
    std::string getServiceName() override { return "BenchService"; }
    unsigned int getServiceId() override { return 0; }
    std::string getServiceVersion() override { return "1"; }
    bool isAvailable() override { return true; }
    void addObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<PlexaUnified::UnifiedBusinessObjectNotifiers>
    getUnifiedBusinessObjectNotifiers() override {
        return nullptr;
    }
    std::string getGuid() override { return "bench"; }
    std::string toString() override { return getInterfaceName(); }
};

// A service factory whose registry holds every generated service (one object under all keys),
// and the peer maps holding the same keys.
struct Lookups {
    Lookups() {
        // Creates the generated folder before the factory is requested. It also completes that
        // static object before this one, so at exit the folder is removed after the factory has
        // been reset.
        resources();
        client = impl;
        factory = impl->getUnifiedFactory();
        service = std::make_shared<BenchService>();
        for (int library = 0; library < kLibraries; ++library) {
            for (int s = 0; s < kServicesPerLibrary; ++s) {
                // The keys carry the "class " prefix that walk also puts before service names.
                // Library 3, service 4 becomes "class Service3_4" with id 35, and both sit at
                // index 34 of keys and ids.
                const std::string key = "class " + GeneratedResources::serviceName(library, s);
                const unsigned int id = GeneratedResources::serviceId(library, s);
                factory->getServiceRegistry()->add(key, id, service);
                keys.push_back(key);
                ids.push_back(id);
                byName[key] = service;
                byId[id] = service;
            }
        }
    }
    ~Lookups() { factory->Reset(); }

    std::shared_ptr<PlexaUnified::ServiceFactoryImpl> impl =
        std::make_shared<PlexaUnified::ServiceFactoryImpl>();
    std::shared_ptr<PlexaUnified::ServiceFactory> client;
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory;
    std::shared_ptr<PlexaUnified::UnifiedService> service;
    std::vector<std::string> keys;
    std::vector<unsigned int> ids;
    std::mutex peerLock;
    std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedService>> byName;
    std::map<unsigned int, std::shared_ptr<PlexaUnified::UnifiedService>> byId;
};

Lookups& lookups() {
    static Lookups instance;
    return instance;
}

// Argument 0: the same key every time (the cost of the call itself, everything in cache).
// Argument 1: keys visited with a stride over all 10 000, so that successive lookups land in
// different places of the tree (dominated by cache misses).
size_t strideOf(const benchmark::State& state) {
    // 7919 shares no factor with 10 000, so the walk 0, 7919, 5838, 3757 and so on reaches every
    // index once before it returns to 0. A stride of 0 stays on the first key.
    return state.range(0) == 0 ? 0 : 7919;
}

// The first call to lookups() fills the registry and the maps, and it happens before the loop, so
// it is not timed.
void BM_GetServiceById(benchmark::State& state) {
    Lookups& l = lookups();
    const size_t stride = strideOf(state);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.factory->getService(l.ids[i]));
        i = (i + stride) % l.ids.size();
    }
}
BENCHMARK(BM_GetServiceById)->Arg(0)->Arg(1);

void BM_PlainMapById(benchmark::State& state) {
    Lookups& l = lookups();
    const size_t stride = strideOf(state);
    size_t i = 0;
    for (auto _ : state) {
        std::shared_ptr<PlexaUnified::UnifiedService> found;
        {
            // The pointer is copied while the lock is held and used after its release. An id that
            // is not found leaves it null.
            std::lock_guard<std::mutex> lock(l.peerLock);
            auto it = l.byId.find(l.ids[i]);
            if (it != l.byId.end())
                found = it->second;
        }
        benchmark::DoNotOptimize(found);
        i = (i + stride) % l.ids.size();
    }
}
BENCHMARK(BM_PlainMapById)->Arg(0)->Arg(1);

void BM_GetServiceByName(benchmark::State& state) {
    Lookups& l = lookups();
    const size_t stride = strideOf(state);
    size_t i = 0;
    for (auto _ : state) {
        // Goes through the ServiceFactory interface with a name, whereas the lookup by id calls
        // the UnifiedFactory directly.
        benchmark::DoNotOptimize(l.client->getService(l.keys[i]));
        i = (i + stride) % l.keys.size();
    }
}
BENCHMARK(BM_GetServiceByName)->Arg(0)->Arg(1);

void BM_PlainMapByName(benchmark::State& state) {
    Lookups& l = lookups();
    const size_t stride = strideOf(state);
    size_t i = 0;
    for (auto _ : state) {
        std::shared_ptr<PlexaUnified::UnifiedService> found;
        {
            std::lock_guard<std::mutex> lock(l.peerLock);
            auto it = l.byName.find(l.keys[i]);
            if (it != l.byName.end())
                found = it->second;
        }
        benchmark::DoNotOptimize(found);
        i = (i + stride) % l.keys.size();
    }
}
BENCHMARK(BM_PlainMapByName)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    // Entries are still composed and filtered; only the console output is off.
    plexalogger::setConsoleOutput(false);
    // Initialize removes the flags it recognises from argv. Whatever is left is unknown, and the
    // check after it then ends the run with status 1 before any benchmark starts.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
