// libFuzzer target: the readers of the program's ini files on arbitrary texts. Every input is read as
// System.ini (the server's settings, parsed from the configuration text buffer), as QORClient.ini (the
// client's settings), as language.ini (the custom language's texts) and as Config.csv, whose save without an
// edit must give back the file's text byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "model/ClientSettings.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigTextBuffer.h"
#include "model/LanguageIni.h"
#include "model/SystemIniReader.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qor::InitLanguageTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ResetSystemSettings();
    ConfigTextBuffer = text;
    ParseSystemIni(0, static_cast<int32_t>(ConfigTextBuffer.size()));
    ConfigTextBuffer.clear();

    const std::string path = fuzz::ScratchFile("ini");
    fuzz::WriteScratchFile(path, data, size);
    ClientSettings = TClientSettings{};
    CurrentLang = 0;
    LoadClientIni(path);
    LoadLanguageIni(path);
    CurrentLang = 0;

    if (LoadConfigCsv(path, [](const std::string&, const std::string&) {}) &&
        ConfigCsvTextToSave(path, WorkingConfiguration) != text)
        __builtin_trap();
    ForgetConfigurationAsLoaded();
    return 0;
}
