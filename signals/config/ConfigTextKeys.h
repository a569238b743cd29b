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

// Keys of the Label texts of the editors' input checks and of the configuration save
// (model/lang/*.config-checks.txt); %1, %2, ... are filled with FillTextArgs.
enum TConfigCheckTextKey : int {
    kTextDeleteConnectionQuestion = 974,  // "Delete connection %1 from the configuration?..."
    kTextSavedAndReloaded = 975,          // saved and read again, no server was running
    kTextBackupKept = 976,                // "The previous file is kept as %1."
    kTextSavedReloadFailed = 977,         // saved, the server ended, but reading it again failed
    // 982, 983 and 954..957 (the refusals of number and address fields) are model/NumberFieldChecks.cpp's.
    kTextNumberInUse = 984,               // a connection number used by another connection
    kTextPeriodReplaced = 985,            // the typed time base is replaced by the base period
    kTextPeriodBecomesBase = 986,         // the typed time base changes the other connections
    kTextEndServerQuestion = 987,         // saved; end the running server?
    kTextSavedServerEnded = 988,          // saved, the server ended, read again
    kTextSavedServerKept = 989,           // saved, the server keeps recording
    kTextSavedServerElsewhere = 951,      // saved to a file the running server does not read
    kTextSavedDataFilesKept = 1264,       // saved; no server runs, the trees keep the opened data files
    kTextReplaceQuestion = 940,           // replace a file the configuration was not read from? (default No)
    kTextReplaceSourceQuestion = 1199,    // replace the file it was read from by a part of it? (default No)
    kTextSystemIniNotSaved = 1195,        // "Nothing was saved: %1 ..." (the System.ini editor's save)
    kTextSystemIniUnsavedNotice = 1196,   // the editor shows values that the last save could not keep
    kTextNothingSaved = 941,              // the user kept the file: nothing was saved
    kTextChangedOnDiskQuestion = 942,  // the file changed on disk since it was read: read again, overwrite?
    kTextReadAgain = 943,              // button "Read again"
    kTextOverwrite = 944,              // button "Overwrite"
    kTextWriteFailed = 945,            // nothing was saved: the file cannot be written
    kTextNewFileNotWritten = 1230,     // nothing was saved under a name no file had: no file was made
    kTextBackupFailed = 946,           // nothing was saved: the dated copy cannot be made
    // 947 (two connections of one number in a loaded Config.csv) is the reader's, model/ConfigCsv.cpp.
    kTextDeleteAllConnectionsQuestion = 1167,  // delete every connection? (the opened files are closed)
};

}  // namespace qor
