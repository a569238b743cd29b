/*
 * Converts a DATX recording into a data file of format 80 beside it. The input is read whole into
 * memory and taken apart into an import structure of one connection per telegram and one series
 * per variable, and that structure is handed to the import writer. Parsing touches neither screen
 * nor disk and reports failure through an error code. The conversion step at the end turns such
 * codes into message boxes, and it writes output only after the whole input has parsed without
 * error.
 */
#include "datasources/DatxConversion.h"

#include <algorithm>
#include <filesystem>

#include "datasources/DataFileWriter.h"
#include "datasources/OutputFromInput.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "platform/ByteLayout.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kDatxCaptionKey = 0;  // Message 0 "System information"
// Message 82..85: "Data file is error! ", "Telegraph of data file is error! ", "Telegraph variable of data
// file is error! ", "Telegraph variable data of data file is error! ".
constexpr int kDatxFirstErrorKey = 82;
constexpr int kDatxCannotCreateKey = 1;  // Message 1 "Cannot create file!"
constexpr size_t kDatxTextCapacity = 50;
constexpr size_t kDatxNameCapacity = 113;

// Reads a text stored as a length byte followed by its characters. The length is capped at the
// field's capacity, so a length byte of 200 in a 50-character field yields 50 characters. The
// caller must have checked that the whole field lies within the buffer.
std::string ShortText(const uint8_t* bytes, size_t capacity) {
    const size_t length = std::min<size_t>(bytes[0], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

}  // namespace

std::string DatxOutputName(const std::string& input) {
    // The search runs on an upper-cased copy, which has the same length, so the position found
    // also applies to the input. "Run.DatX" is found at 3, keeps 4 characters including the dot,
    // and becomes "Run.dat".
    std::string upper = input;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    const size_t found = upper.find(".DATX");
    if (found == std::string::npos) return input + ".dat";
    return input.substr(0, found + 1) + "dat";
}

TDatxRead ParseDatxBytes(const std::vector<uint8_t>& bytes, double now) {
    TDatxRead read;
    size_t at = 0;
    // Cannot wrap below zero, because `at` advances only after a check that enough bytes remain.
    // Keep that order when adding fields.
    auto remaining = [&] { return bytes.size() - at; };
    if (remaining() < 2) {
        read.Error = TDatxError::File;
        return read;
    }
    const int16_t telegramCount = getLE<int16_t>(bytes.data(), 0);
    at = 2;
    // A file of no telegram is none of this format: it would give a data file of no channel.
    if (telegramCount < 1) {
        read.Error = TDatxError::File;
        return read;
    }
    struct THead {
        int32_t Number;
        int32_t Samples;
        int16_t Variables;
        std::string Text;
    };
    // All telegram heads stand together before the first variable, so they are collected here and
    // the variable data is walked afterwards in the same order.
    std::vector<THead> heads;
    for (int16_t t = 0; t < telegramCount; ++t) {
        if (remaining() < static_cast<size_t>(kDatxTelegramHeadBytes)) {
            read.Error = TDatxError::Telegram;
            return read;
        }
        const uint8_t* head = bytes.data() + at;
        THead parsed{getLE<int32_t>(head, 0), getLE<int32_t>(head, 4), getLE<int16_t>(head, 8),
                     ShortText(head + 10, kDatxTextCapacity)};
        // The sample count is a divisor further down, so zero must be refused here along with
        // negative counts.
        if (parsed.Samples < 1) {
            read.Error = TDatxError::Telegram;
            return read;
        }
        heads.push_back(std::move(parsed));
        at += kDatxTelegramHeadBytes;
    }
    read.Data.StartTime = now;
    if (!heads.empty()) read.Data.TimeBaseMs = kDatxTelegramSpanMs / heads.front().Samples;
    for (const THead& head : heads) {
        // A negative variable count is treated as zero, giving a connection without series.
        const int32_t variables = std::max<int16_t>(head.Variables, 0);
        TImportConnection connection = NewImportConnectionWithSeries(
            head.Number, kDatxTelegramSpanMs / head.Samples, head.Text, variables);
        connection.Connection.Kind = kSignalKindNumber;
        // Computed in 64 bits: 2,147,483,647 samples need 8,589,934,588 bytes, which would not fit
        // in 32.
        const uint64_t sampleBytes = static_cast<uint64_t>(head.Samples) * sizeof(float);
        for (int32_t v = 1; v <= variables; ++v) {
            if (remaining() < static_cast<size_t>(kDatxVariableHeadBytes)) {
                read.Error = TDatxError::Variable;
                return read;
            }
            // Channels are filled from index 1, while the series of the same variable sits at
            // index v - 1.
            connection.Connection.Channels[static_cast<size_t>(v)].Name =
                ShortText(bytes.data() + at, kDatxNameCapacity);
            at += kDatxVariableHeadBytes;
            // The count comes from the file: it must fit in what the file holds before it is allocated.
            if (remaining() < sampleBytes) {
                // Connections of earlier telegrams are already in Data at this point, so callers
                // must look at Error before using it.
                read.Error = TDatxError::VariableData;
                return read;
            }
            std::vector<float>& values = connection.Series[static_cast<size_t>(v) - 1].Values;
            values.resize(static_cast<size_t>(head.Samples));
            for (size_t k = 0; k < values.size(); ++k) values[k] = getLE<float>(bytes.data(), at + k * 4);
            at += sampleBytes;
        }
        read.Data.Connections.push_back(std::move(connection));
    }
    return read;
}

TDatxRead ReadDatxFile(const std::string& input, double now) {
    std::string read;
    int error = 0;
    const TReadOpeningStatus status = ReadWholeFile(input, read, error);
    if (status != TReadOpeningStatus::Opened) {
        TDatxRead refused;
        refused.Error = TDatxError::File;
        refused.Refusal = ReadOpeningMessage(status, error, input);
        return refused;
    }
    return ParseDatxBytes(std::vector<uint8_t>(read.begin(), read.end()), now);
}

bool ConvertDatxToDat(TOwnerWindow owner, const std::string& input) {
    const std::string output = DatxOutputName(input);
    std::error_code ignored;
    // An output that already exists counts as success, and the input is not even opened. If the
    // check itself fails, it yields false and the conversion goes on.
    if (std::filesystem::exists(output, ignored)) return true;
    TDatxRead read = ReadDatxFile(input, NowDateTime());
    // Tested before Error, because a refused read also sets the File error and would otherwise
    // show the general text instead of the reason.
    if (!read.Refusal.empty()) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kDatxCaptionKey), read.Refusal);
        return false;
    }
    if (read.Error == TDatxError::None) {
        if (const std::string nothing = OutputOfNothing(read.Data, input); !nothing.empty()) {
            ShowMessageBox(owner, MessageBoxText(LangSection::Message, kDatxCaptionKey), nothing);
            return false;
        }
    }
    if (read.Error != TDatxError::None) {
        // The File error gives 82 and later errors follow by their distance from it, so the
        // enumerators must keep the order of the messages.
        const int key =
            kDatxFirstErrorKey + static_cast<int>(read.Error) - static_cast<int>(TDatxError::File);
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kDatxCaptionKey),
                       MessageBoxText(LangSection::Message, key) + "\r\r" + ShownFileName(input));
        return false;
    }
    const TImportWriteResult written = WriteImportDataFile(output, read.Data);
    if (!written.Ok) {
        // The detailed reason goes to the log only; the user sees the file name and the general
        // text.
        WriteLogLine(true, "ConvertDatxToDat", 1, output + ": " + written.Error);
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kDatxCaptionKey),
                       output + "\r\r" + MessageBoxText(LangSection::Message, kDatxCannotCreateKey));
        return false;
    }
    return true;
}

}  // namespace qor
