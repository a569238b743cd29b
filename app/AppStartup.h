#pragma once
// What the program block wires before the main window exists, and the client settings that run-time layers
// hold in their own globals while the program runs.
namespace qor {

class TForm5;
class TfrmDragTipAI;
class TPanelA;

// The run-time defaults of the panel for InitAppGlobals and the system's default language for the message
// boxes of the lower layers.
void WireApplicationHooks();

// Copies the client settings that the panel and the online layer keep themselves (online refresh while
// paused, bar graph, character set, auto-scale time) into their globals after LoadClientIni ...
void ApplyClientSettingsToRuntime();
// ... and back before SaveClientIni.
void CollectRuntimeSettings();

// The signal tree's hooks for the data layer (signal groups, tree refresh) and for the panel (drop, drag
// tip): a data file opens with its signals in the tree. Unwire before the windows go.
void WireSignalTree(TForm5& window, TfrmDragTipAI& dragTip, TPanelA& panel);
void UnwireSignalTree();

}  // namespace qor
