/*
 * Builds the demonstration data file from a fixed text header and a block of random printable
 * characters. DemoDataFileName turns a moment into a file name, and WriteDemoDataFile sends the
 * result of DemoDataFileHeader and then the samples through a TReplacingFile, whose commit comes
 * last and decides the outcome. The random generator belongs to the caller, so its state
 * determines the samples.
 */
#include "app/DemoDataFile.h"

#include <QStringEncoder>

#include <cstdio>
#include <filesystem>

#include "datasources/ReplacingFile.h"
#include "model/DateTime.h"

namespace qor {

namespace {

// Both bounds are inclusive: 33 is '!' and 126 is '~', so no blank, line end or control character
// gets among the samples.
constexpr int kDemoLowestByte = 33;
constexpr int kDemoHighestByte = 126;

// The template, one line per entry (UTF-8 here; the file holds it in GBK).
constexpr const char* kDemoLines[] = {
    "QORCommon1",
    "starttime:13.09.2013 00:14:18.701",
    "clk:0.001               采样周期  单位:秒 ",
    "",
    "Module_name_0:F1-F4     ModuleId：0~65535 不能重复，顺序无关,2.0ms",
    "Module_name_1:F5 F6 and Station 7 and 8,10.0ms",
    "Module_name_2:FM Drive Proc.1,50.0ms",
    "Module_name_3:F1 & F2,100.0ms",
    "Module_name_4:F3 & F4,200.0ms",
    "Module_name_5:F5 & F6",
    "Module_name_6:LP0",
    "Module_name_7:LP1",
    "Module_name_8:LP2",
    "Module_name_9:LP3",
    "Module_name_10:LP4",
    "Module_name_11:LP5",
    "Module_name_12:Maindrive Current  New",
    "Module_name_13:Maindrive Current  New1",
    "QORKeyInfo:",
    "",
    "beginchannel:1          =ModuleId * 65536 + 序号，必须填，序号：1~65535 必须按顺序",
    "name:F1 Ia ref ",
    "unit:mm",
    "$QOR_symbol:",
    "$QOR_Typ:INT            数据类型(大写): "
    "BYTE、INT、DINT、WORD、DWORD、REAL、DOUBLE、BIT、STRING、CHAR，如为实数这一行可不要",
    "$string_len:",
    "channel_offset:1318     在文件中的开始位置，必须填",
    "num:60000               采集的数据的个数，必须填",
    "endchannel:",
    "",
    "beginchannel:2",
    "name:F1 Ia act ",
    "unit:",
    "$QOR_symbol:",
    "$QOR_Typ:STRING",
    "$string_len:6",
    "channel_offset:2278",
    "num:60000",
    "endchannel:",
    "",
    "",
    "",
    "",
    "beginchannel:65537     =65536*1 + 1",
    "name:F2 Ia ref ",
    "unit:",
    "$QOR_symbol:",
    "$QOR_Typ:DINT",
    "$string_len:",
    "channel_offset:3657",
    "num:12000",
    "endchannel:",
    "",
    "beginchannel:65538    =65536*1 + 2",
    "name:F2 Ia act ",
    "unit:",
    "$QOR_symbol:",
    "$QOR_Typ:WORD",
    "$string_len:",
    "channel_offset:6238",
    "num:12000",
    "endchannel:",
    "",
    "",
    "",
    "",
    "endASCII:",
};

}  // namespace

// Each entry receives its CR LF here, the empty ones too, so the entries must not carry line ends
// of their own. A Chinese character takes two bytes in GBK against three in UTF-8, so byte
// positions in the file cannot be counted from the literals.
std::string DemoDataFileHeader() {
    QString text;
    for (const char* line : kDemoLines) text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

// The stamp goes down to the second: 13 September 2013, 00:14:18 gives
// "20130913_001418_third.dat". Two calls within one second give the same name, and
// WriteDemoDataFile then keeps the first file.
std::string DemoDataFileName(const std::string& folder, double now) {
    const TDateTimeParts parts = DecodeDateTime(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", parts.year, parts.month, parts.day,
                  parts.hour, parts.minute, parts.second);
    return (std::filesystem::path(folder) / (std::string(stamp) + "_third.dat")).string();
}

std::string WriteDemoDataFile(const std::string& fileName, std::mt19937& random) {
    std::error_code ignored;
    // An existing file counts as success and stays untouched. With the error code passed in,
    // exists does not throw; a check that fails reads as "not there" and the work goes on to
    // open().
    if (std::filesystem::exists(fileName, ignored)) return {};
    TReplacingFile out(fileName);
    if (!out.open()) return out.error();
    out.write(DemoDataFileHeader());
    std::uniform_int_distribution<int> printable(kDemoLowestByte, kDemoHighestByte);
    std::string samples(kDemoSampleBytes, ' ');
    for (char& byte : samples) byte = static_cast<char>(printable(random));
    out.write(samples);
    return out.commit() ? std::string() : out.error();
}

}  // namespace qor
