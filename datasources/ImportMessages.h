#pragma once
// The texts by which the imports refuse an input or tell what they could not read, from the text table
// (model/lang/*.imports.txt) in the chosen language. Every text an import shows is one of these keys, and
// each is listed in kImportMessages with the number of arguments it takes, so that a walk over the table
// finds every text in every language.
#include <cstddef>
#include <initializer_list>
#include <string>

#include "model/FileRoadTexts.h"
#include "model/TextInput.h"

namespace qor {

// Label keys; %1, %2, ... as noted.
enum TImportTextKey : int {
    kImportNotTextKey = kTextInputNotTextKey,        // %1: the file
    kImportUnclosedQuoteKey = 811,                   // %1: the file, %2: the line of the quote
    kImportNotNumbersKey = 812,                      // %1: how many, %2: the first line, %3: its file
    kImportMissingKey = 813,                         // the same
    kImportLeftOutKey = 817,                         // the same
    kImportEmptyKey = kTextInputEmptyKey,            // %1: the file
    kImportNoticeLeadKey = 876,                      // the first line of the message after an import
    kImportLineFrameKey = 877,                       // %1: the file, %2: the line, %3: what is wrong there
    kImportFileFrameKey = kTextInputFileFrameKey,    // %1: the file, %2: what is wrong with it
    kImportUnreadableKey = kTextInputUnreadableKey,  // %1: the system's reason
    kImportTooManyChannelsKey = 1101,                // %1: the channels, %2: the most
    kImportTooManySamplesKey = 1102,                 // %1: the channels, %2: the samples of each
    kImportSeparatorKey = 1103,                      // %1: the separator the line holds
    kImportExportedLinesKey = 1104,                  // %1: the lines, %2: the fewest
    kImportRealtimeLinesKey = 1105,                  // the same
    kImportPeriodKey = 1106,                         // %1: the unit
    kImportTextLengthKey = 1107,                     // %1: the column, %2: its length
    kImportFilesTooLargeKey = 1108,
    kImportTimeOrderKey = 1109,       // %1: the line whose time must be earlier
    kImportNegativeCountKey = 1110,   // %1: the count
    kImportCountTooLargeKey = 1111,   // %1: the count
    kImportTooManyRecipesKey = 1112,  // %1: the recipes
    kImportNodesKey = 1113,           // %1: the most hours
    kImportRecipeMinutesKey = 1114,
    kImportNoFillsKey = 1115,
    kImportFillMinutesKey = 1116,  // %1: the days, %2: the tanks
    kImportMismatchKey = 1117,
    kImportCompressKey = 1118,
    kImportFileTooLargeKey = 1119,
    kImportNotTimesKey = 1120,                     // %1: how many, %2: the first line, %3: its file
    kImportLinesLeftOutKey = 1121,                 // the same
    kImportChangedKey = kTextInputChangedKey,      // %1: the file, %2: lines, %3: the first, %4: its text
    kImportNotOfKindKey = kTextInputNotOfKindKey,  // %1: the file, %2: the first lines not read
    kImportUnevenTimesKey = kUnevenTimesKey,       // %1: how many, %2: the first line, %3: its file
};

struct TImportMessage {
    TImportTextKey Key;
    int Arguments;  // the highest %n the text holds
};

inline constexpr TImportMessage kImportMessages[] = {
    {kImportNotTextKey, 1},        {kImportUnclosedQuoteKey, 2},   {kImportNotNumbersKey, 3},
    {kImportMissingKey, 3},        {kImportLeftOutKey, 3},         {kImportEmptyKey, 1},
    {kImportNoticeLeadKey, 0},     {kImportLineFrameKey, 3},       {kImportFileFrameKey, 2},
    {kImportUnreadableKey, 1},     {kImportTooManyChannelsKey, 2}, {kImportTooManySamplesKey, 2},
    {kImportSeparatorKey, 1},      {kImportExportedLinesKey, 2},   {kImportRealtimeLinesKey, 2},
    {kImportPeriodKey, 1},         {kImportTextLengthKey, 2},      {kImportFilesTooLargeKey, 0},
    {kImportTimeOrderKey, 1},      {kImportNegativeCountKey, 1},   {kImportCountTooLargeKey, 1},
    {kImportTooManyRecipesKey, 1}, {kImportNodesKey, 1},           {kImportRecipeMinutesKey, 0},
    {kImportNoFillsKey, 0},        {kImportFillMinutesKey, 2},     {kImportMismatchKey, 0},
    {kImportCompressKey, 0},       {kImportFileTooLargeKey, 0},    {kImportNotTimesKey, 3},
    {kImportLinesLeftOutKey, 3},   {kImportChangedKey, 4},         {kImportNotOfKindKey, 2},
    {kImportUnevenTimesKey, 3},
};

// The text of the key in the chosen language with %1, %2, ... filled by the arguments.
std::string ImportMessage(TImportTextKey key, std::initializer_list<std::string> args = {});

}  // namespace qor
