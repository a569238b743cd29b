#pragma once
// Keys of the Label texts this program adds for the signal tree window's configuration commands, the
// channel grid, the System.ini editor and the tag-list imports (model/lang/*.config-commands.txt).
namespace qor {

enum TConfigCommandTextKey : int {
    kTextEditVariables = 823,       // "Edit Variables..."
    kTextBitMenu = 824,             // "Bit"
    kTextOpenWinCCTag = 825,        // "Open WinCC tag"
    kTextModbusAddressCheck = 826,  // "Modbus address check"
    kTextReplaceEmptyName = 827,    // "Replace empty name"
    kTextDataLink = 828,            // "Connection string"
    kTextProvider = 829,            // "Provider"
    kTextDataSource = 830,          // "Data source"
    kTextUserName = 831,            // "User name"
    kTextPassword = 832,            // "Password"
    kTextInitialCatalog = 833,      // "Initial catalog"
    kTextTooManyConnections = 834,  // import refused: more than 100 connections
    kTextTooManyChannels = 835,     // import refused: more than 30,000 channels
    kTextNoKepFile = 836,           // none of the chosen KEPServerEX files exists
};

}  // namespace qor
