// Save and load of an entity tree whose image is just under the 10,000,000-byte limit, through a
// file; the checksum + scramble pass over such an image against a memcpy of the same bytes; and, in
// alternating blocks, the load and a whole-file read against doing the same by hand with stdio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_blocks.h"
#include "util/a_file.h"
#include "util/a_payload.h"
#include "util/a_save_load.h"
#include "util/a_save_load_codec.h"

namespace {

// A node with mixed fields: numbers, flags, reals, names, player texts and lists of them.
class Node : public SaveLoadEntity {
public:
    explicit Node(int id) : SaveLoadEntity("node_" + std::to_string(id)) {
        flag = id % 2 == 0;
        number = id * 7919;
        real = static_cast<float>(id) * 0.25f;
        for (int i = 0; i < 375; ++i) {
            numbers.push_back(id * 31 + i);
        }
        for (int i = 0; i < 40; ++i) {
            names.push_back("item_name_" + std::to_string(id) + "_" + std::to_string(i) + "_abcdefghij");
        }
        for (int i = 0; i < 25; ++i) {
            texts.push_back(u"\u041F\u0440\u0438\u0432\u0435\u0442 text shown to the player, number " +
                            std::u16string(static_cast<size_t>(i % 7 + 1), u'x'));
        }
    }

    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override {
        out.writeFlag(flag);
        out.writeInt(number);
        out.writeFloat(real);
        out.writeCount(numbers.size());
        for (int32_t n : numbers) {
            out.writeInt(n);
        }
        out.writeCount(names.size());
        for (const std::string& s : names) {
            out.writeString(s);
        }
        out.writeCount(texts.size());
        for (const std::u16string& s : texts) {
            out.writeWString(s);
        }
        out.writeItemRef("SomeRoom", names.front());
        return out;
    }

    // Read as the save system asks (nothing applied unless the whole record reads well) and as a
    // careful entity does it: into spare lists kept from the last load, swapped in when the record
    // is whole, so that the lists and names of a load over the last one reuse what they hold.
    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        const bool f = in.readFlag();
        const int32_t n = in.readInt();
        const float r = in.readFloat();
        spareNumbers.resize(in.readCount(4));
        for (int32_t& v : spareNumbers) {
            v = in.readInt();
        }
        spareNames.resize(in.readCount(1));
        for (std::string& s : spareNames) {
            s.assign(in.readStringView());
        }
        spareTexts.resize(in.readCount(2));
        for (std::u16string& s : spareTexts) {
            in.readWString(s);
        }
        in.readItemRef(refRoom, refItem);
        if (in.ok()) {
            flag = f;
            number = n;
            real = r;
            numbers.swap(spareNumbers);
            names.swap(spareNames);
            texts.swap(spareTexts);
        }
        return in;
    }

    void SaveChildren(SaveLoadSystem& system) override {
        for (auto& c : children) {
            system.SaveEntity(c.get());
        }
    }
    void LoadChildren(SaveLoadSystem& system) override {
        for (auto& c : children) {
            system.LoadEntity(c.get());
        }
    }

    bool flag = false;
    int32_t number = 0;
    float real = 0.0f;
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    std::vector<std::u16string> texts;
    std::vector<std::unique_ptr<Node>> children;

private:
    std::vector<int32_t> spareNumbers;
    std::vector<std::string> spareNames;
    std::vector<std::u16string> spareTexts;
    std::string refRoom, refItem;
};

// 1 root, 12 branches, 166 leaves under each: 1 + 12 + 1992 = 2005 entities.
std::unique_ptr<Node> makeTree() {
    int id = 0;
    auto root = std::make_unique<Node>(id++);
    for (int b = 0; b < 12; ++b) {
        auto branch = std::make_unique<Node>(id++);
        for (int l = 0; l < 166; ++l) {
            branch->children.push_back(std::make_unique<Node>(id++));
        }
        root->children.push_back(std::move(branch));
    }
    return root;
}

Node& tree() {
    static std::unique_ptr<Node> root = makeTree();
    return *root;
}

std::string savePath() {
    static const std::string path = (std::filesystem::temp_directory_path() / "zentha_bench_save.save").string();
    return path;
}

std::vector<uint8_t> plainImage() {
    SaveLoadSystem sls;
    sls.BeginSave("memory", 4170);
    sls.SaveEntity(&tree());
    std::vector<uint8_t> image;
    if (!sls.End(image)) {
        return {};
    }
    save_openImage(image.data(), image.size());
    return image;
}

void BM_SaveToFile(benchmark::State& state) {
    Node& root = tree();
    size_t bytes = 0;
    for (auto _ : state) {
        SaveLoadSystem sls;
        sls.BeginSave(savePath().c_str(), 4170);
        sls.SaveEntity(&root);
        if (!sls.End()) {
            state.SkipWithError("save failed");
            return;
        }
    }
    bytes = std::filesystem::file_size(savePath());
    state.counters["image_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// The same save into memory: the cost of the entities' writes and the closing pass alone.
void BM_SaveToMemory(benchmark::State& state) {
    Node& root = tree();
    std::vector<uint8_t> image;
    for (auto _ : state) {
        SaveLoadSystem sls;
        sls.BeginSave("memory", 4170);
        sls.SaveEntity(&root);
        sls.End(image);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
    {
        SaveLoadSystem sls;
        sls.BeginSave(savePath().c_str(), 4170);
        sls.SaveEntity(&tree());
        sls.End();
    }
    auto fresh = makeTree();
    const size_t bytes = std::filesystem::file_size(savePath());
    for (auto _ : state) {
        SaveLoadSystem sls;
        if (!sls.BeginLoad(savePath().c_str(), 4170) || !sls.LoadEntity(fresh.get())) {
            state.SkipWithError("load failed");
            return;
        }
        sls.End();
    }
    state.counters["image_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_ChecksumAndScramble(benchmark::State& state) {
    std::vector<uint8_t> image = plainImage();
    for (auto _ : state) {
        save_sealImage(image.data(), image.size());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ChecksumAndScramble)->Unit(benchmark::kMicrosecond);

void BM_UnscrambleAndChecksum(benchmark::State& state) {
    std::vector<uint8_t> image = plainImage();
    save_sealImage(image.data(), image.size());
    for (auto _ : state) {
        // Every pass flips the image between scrambled and plain; the cost is the same either way.
        benchmark::DoNotOptimize(save_openImage(image.data(), image.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_UnscrambleAndChecksum)->Unit(benchmark::kMicrosecond);

void BM_ChecksumAndScrambleBytewise(benchmark::State& state) {
    std::vector<uint8_t> image = plainImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(save_checksumBytewise(image.data(), image.size() - 4));
        save_scrambleBytewise(image.data(), image.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ChecksumAndScrambleBytewise)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameSize(benchmark::State& state) {
    const std::vector<uint8_t> image = plainImage();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_MemcpySameSize)->Unit(benchmark::kMicrosecond);

// Both passes against memcpy in one loop: the counters give their speed as a share of memcpy's
// (the goal is at least 0.25).
void BM_PassesAgainstMemcpy(benchmark::State& state) {
    std::vector<uint8_t> image = plainImage();
    std::vector<uint8_t> copy(image.size());
    using Clock = std::chrono::steady_clock;
    double copySeconds = 0, sealSeconds = 0, openSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        save_sealImage(image.data(), image.size());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(save_openImage(image.data(), image.size()));
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        copySeconds += std::chrono::duration<double>(t1 - t0).count();
        sealSeconds += std::chrono::duration<double>(t2 - t1).count();
        openSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["seal_vs_memcpy"] = copySeconds / sealSeconds;
    state.counters["open_vs_memcpy"] = copySeconds / openSeconds;
}
BENCHMARK(BM_PassesAgainstMemcpy)->Unit(benchmark::kMicrosecond);

// The peer of a load: one fread into a buffer of the file's size, then the unscramble and checksum.
double readAndOpenByHand(const std::string& path) {
    const double start = benchblocks::wallSeconds();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(size)]);
    const size_t got = std::fread(data.get(), 1, static_cast<size_t>(size), f);
    std::fclose(f);
    benchmark::DoNotOptimize(save_openImage(data.get(), got));
    return benchblocks::wallSeconds() - start;
}

// BeginLoad (the file read whole, unscrambled and checked, its records indexed) and the whole load
// of the tree, each against reading and unscrambling the same bytes by hand, in alternating blocks.
void BM_LoadAgainstByHand(benchmark::State& state) {
    {
        SaveLoadSystem sls;
        sls.BeginSave(savePath().c_str(), 4170);
        sls.SaveEntity(&tree());
        sls.End();
    }
    auto fresh = makeTree();
    const bool wholeLoad = state.range(0) != 0;
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            31,
            [&] {
                const double start = benchblocks::wallSeconds();
                SaveLoadSystem sls;
                bool ok = sls.BeginLoad(savePath().c_str(), 4170);
                if (wholeLoad) {
                    ok = ok && sls.LoadEntity(fresh.get());
                }
                sls.End();
                benchmark::DoNotOptimize(ok);
                return benchblocks::wallSeconds() - start;
            },
            [&] { return readAndOpenByHand(savePath()); });
        benchblocks::report(state, r, wholeLoad ? "load" : "begin_load", "by_hand");
    }
}
BENCHMARK(BM_LoadAgainstByHand)->ArgName("with_entities")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 10 MB disk file read whole by the file layer against one fread into a buffer of its size.
void BM_WholeFileReadAgainstFread(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "zentha_bench_10mb.bin").string();
    {
        std::vector<char> bytes(10 * 1000 * 1000);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 2654435761u >> 13);
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            31,
            [&] {
                const double start = benchblocks::wallSeconds();
                uint32_t size = 0;
                std::unique_ptr<unsigned char[]> data(file_readFullAndMalloc(path.c_str(), size));
                benchmark::DoNotOptimize(data.get());
                return benchblocks::wallSeconds() - start;
            },
            [&] {
                const double start = benchblocks::wallSeconds();
                std::FILE* f = std::fopen(path.c_str(), "rb");
                std::fseek(f, 0, SEEK_END);
                const long size = std::ftell(f);
                std::fseek(f, 0, SEEK_SET);
                std::unique_ptr<unsigned char[]> data(new unsigned char[static_cast<size_t>(size)]);
                benchmark::DoNotOptimize(std::fread(data.get(), 1, static_cast<size_t>(size), f));
                std::fclose(f);
                return benchblocks::wallSeconds() - start;
            });
        benchblocks::report(state, r, "layer", "fread");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_WholeFileReadAgainstFread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
