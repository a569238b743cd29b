// Writes the seed files the fuzz targets start from: small well-formed inputs made by the same fixture
// writers the tests use, each in the input form of its target. Usage: fuzz_seeds <corpus folder>; the
// seeds of target T go to <corpus folder>/T/. The block-format target writes its own seeds.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "datasources/CompressedFixtures.h"
#include "datasources/DataFileFixtures.h"
#include "datasources/DataFileInfo.h"
#include "datasources/TextSampleFixtures.h"
#include "model/ClientSettings.h"
#include "model/LanguageIni.h"
#include "model/SystemIniWriter.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"
#include "tools/ToolArguments.h"

namespace {

using namespace qortest::datafile;
namespace fs = std::filesystem;

class SeedFolder {
public:
    SeedFolder(const fs::path& corpus, const std::string& target) : folder_(corpus / target) {
        fs::create_directories(folder_);
    }
    void add(const Bytes& bytes) {
        std::ofstream out(folder_ / ("seed" + std::to_string(++count_)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void add(const std::string& text) { add(Bytes(text.begin(), text.end())); }
    fs::path path(const std::string& name) const { return folder_ / name; }

private:
    fs::path folder_;
    int count_ = 0;
};

FixtureConnection Connection(int32_t number, int analog, int digital) {
    FixtureConnection c;
    c.number = number;
    c.note = "Stand";
    for (int k = 0; k < analog + digital; ++k) {
        FixtureChannel channel;
        channel.name = (k < analog ? "a" : "d") + std::to_string(k + 1);
        if (k >= analog) channel.type = "BIT";
        (k < analog ? c.analog : c.digital).push_back(channel);
    }
    return c;
}

std::string ChainHeader(uint32_t first, int16_t format) {
    return ChainHeaderText({{77, "REAL", format == 19 ? std::to_string(first) : EncodeBlockAddress(first)}});
}

// Whole data files of every format and section layout, as the opening reads them.
void HeaderSeeds(const fs::path& corpus) {
    SeedFolder seeds(corpus, "FuzzHeaderSections");
    seeds.add(BinaryDataFile(32, SectionLayout::Format32, {Connection(1, 1, 8)}));
    seeds.add(BinaryDataFile(33, SectionLayout::Format33, {Connection(1, 1, 8)}));
    seeds.add(BinaryDataFile(68, SectionLayout::Format68, {Connection(1, 2, 0)}));
    seeds.add(BinaryDataFile(70, SectionLayout::Format68, {Connection(3, 2, 0)}));
    seeds.add(BinaryDataFile(80, SectionLayout::Version2, {Connection(1, 2, 0), Connection(7, 1, 0)}));
    seeds.add(BinaryDataFile(80, SectionLayout::Version1, {Connection(1, 1, 0)}));
    seeds.add(BinaryDataFile(86, SectionLayout::Old, {Connection(1, 1, 0)}));
    seeds.add(BinaryDataFile(88, SectionLayout::VersionOther, {Connection(1, 1, 0)}));
    std::string header18;
    seeds.add(Format18File({NumberChannel18(2 * 65536 + 1, "INT", {5, -3, 7})}, header18));
    for (const int16_t format : {int16_t{19}, int16_t{20}}) {
        BlockChainWriter chain;
        const uint32_t first = chain.addBlock({ChainRecord("REAL", format, 3, 1.5)});
        seeds.add(TextDataFile(format, ChainHeader(first, format), TextPlacement::Trailing, chain.bytes()));
    }
}

// A control byte choosing the format, then a file of connection 3 with its four channels.
void CompressedSeeds(const fs::path& corpus) {
    SeedFolder seeds(corpus, "FuzzReadersCompressed");
    const std::vector<float> values = {1.5f, 2.5f, -3.0f, 4.0f};
    for (const uint8_t selector : {0, 1, 2}) {
        const int16_t format = selector == 0 ? 70 : selector == 1 ? 86 : 88;
        FixtureConnection connection = Connection(3, 2, 0);
        CompressedFileBuilder file(
            format, BinaryDataFile(format, format == 70 ? SectionLayout::Format68 : SectionLayout::Version2,
                                   {connection}));
        const uint8_t number = format == 70 ? 0 : 5;
        const uint8_t bit = format == 70 ? 1 : 9;
        if (format == 88) {
            const Bytes stream = ZlibCompress(FloatBytes(values));
            file.addSeries(3, number, 1, RunSeries({ValueRun{3, 1.0f}, ValueRun{}, ValueRun{}}, stream), -3,
                           4);
            file.addSeries(3, number, 2, RunSeries({ValueRun{2, 7.0f}, ValueRun{}, ValueRun{}}, {}), 7, 7);
        } else {
            file.addFloats(3, number, 1, values);
            file.addFloats(3, number, 2, {9, 9});
        }
        file.addFloats(3, bit, format == 70 ? 1 : 3, {0, 1, 1});
        Bytes input{selector};
        const Bytes bytes = file.finish();
        input.insert(input.end(), bytes.begin(), bytes.end());
        seeds.add(input);
    }
}

// The text-format target's input: a byte choosing format and type (top bit: the header is taken as
// given), the period ratio, the header's length, the header, the file.
void TextSeeds(const fs::path& corpus) {
    SeedFolder seeds(corpus, "FuzzReadersText");
    auto add = [&seeds](uint8_t selector, const std::string& header, const Bytes& file) {
        Bytes input{static_cast<uint8_t>(0x80 | selector), 1, static_cast<uint8_t>(header.size() & 0xFF),
                    static_cast<uint8_t>(header.size() >> 8)};
        input.insert(input.end(), header.begin(), header.end());
        input.insert(input.end(), file.begin(), file.end());
        seeds.add(input);
    };
    std::string header18;
    const Bytes file18 = Format18File({NumberChannel18(2 * 65536 + 1, "REAL", {1.5, 2.5, -1})}, header18);
    add(0, header18, file18);  // format 18, REAL
    for (const int16_t format : {int16_t{19}, int16_t{20}}) {
        BlockChainWriter chain;
        const uint32_t second = chain.addBlock({ChainRecord("REAL", format, 2, 2.5)});
        const uint32_t first = chain.addBlock({ChainRecord("REAL", format, 3, 1.5)}, second);
        const std::string header = ChainHeader(first, format);
        add(format == 19 ? 1 : 2, header,
            TextDataFile(format, header, TextPlacement::Trailing, chain.bytes()));
    }
}

// System.ini as the program writes it, QORClient.ini as it saves it, language.ini as it exports it, and a
// Config.csv of two connections with a header line, a comment and an Expressions column holding commas.
void IniSeeds(const fs::path& corpus) {
    SeedFolder seeds(corpus, "FuzzIniReaders");
    qor::InitLanguageTexts();
    qor::ResetSystemSettings();
    qor::DataFilePrefix = "Line1";
    qor::TriggerConnection = 3000;
    qor::TriggerChannel = 16;
    qor::TriggerMode = qor::kTriggerGreater;
    qor::TriggerValue = 2.5f;
    seeds.add(qor::BuildSystemIniText());
    const fs::path client = seeds.path("client.tmp");
    if (qor::SaveClientIni(client.string())) {
        std::ifstream in(client, std::ios::binary);
        seeds.add(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove(client);
    const fs::path language = seeds.path("language.tmp");
    if (qor::ExportLanguageIni(language.string())) {
        std::ifstream in(language, std::ios::binary);
        seeds.add(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove(language);
    seeds.add(
        "; plant\r\n[1,3CH,1.000ms,192.168.0.10,21,Stand 1]\r\nNo,Name,Comment\r\n"
        "CH1=,Speed,DB1.DBD0,0,REAL,1,0,,\r\nCH2=,Force,DB1.DBD4,0,REAL,1,0,max([1:1],[1:2])+1\r\n"
        "CH3=,Gap,DB1.DBD8\n[2,1CH,0.500ms,,21,Stand 2]\r\nCH1=,Bit,DB2.DBX0.0,0,BOOL\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exit = qortool::CheckPlainArguments(argc, argv, 1, "<corpus folder>"))
        return *exit;
    const fs::path corpus = argv[1];
    HeaderSeeds(corpus);
    CompressedSeeds(corpus);
    TextSeeds(corpus);
    IniSeeds(corpus);
    return 0;
}
