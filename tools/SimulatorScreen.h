/*
 * Builds the screen as INI-style text in memory and returns it; writing it to disk is left to the
 * caller. A table of element counts comes first, then the fixed sections, then one section per
 * signal-bound element, most of them put together by a small helper. Sections are only appended,
 * so each piece must end in a line break or the next header would join its last value. Elements
 * placed along the strip line share one scale text, which keeps them aligned.
 */
#pragma once
// The demonstration mimic screen the simulator writes beside its configuration ("Config.dmc"): a few
// elements of every display and operator kind, bound to the known signals of its first connection
// (tools/SimulatorSignals.h: channel 1 counter, 2 sawtooth, 3 sine, 4 bit), and a strip-tracking line below
// them: a strip whose head and tail follow the sines of channels 7 and 3 along a line from -12.5 to 12.5,
// its trace id the counter, whose coil id the trace-id table takes from the counter as well.
#include <string>

namespace qorsim {

// Takes the connection's number as the configuration states it, not its index. Channels 1 to 4, 7
// and 8 are named whatever the connection has, so it needs at least eight for every binding to
// find a signal.
inline std::string DemonstrationScreenText(int connection) {
    const std::string port = "Port=" + std::to_string(connection) + "\r\n";
    // Puts the header, id, port and channel in front of the element's own keys; `rest` must bring
    // its own final line break.
    auto bound = [&](const char* section, int channel, const std::string& rest) {
        return std::string("[") + section + "]\r\nid=0\r\n" + port + "Channel=" + std::to_string(channel) +
               "\r\n" + rest;
    };
    // The counts must agree with the numbered sections below, which start at 0: LabelA=4 stands
    // for LabelA0 to LabelA3. Adding or removing an element means changing its count here too.
    std::string text =
        "[Number]\r\nLabelA=4\r\nBevelA=1\r\nEditA=2\r\nRectangleA=1\r\nRectangleB=1\r\nRectangleC=1\r\n"
        "ShapeA=1\r\nButtonA=1\r\nCheckBoxA=1\r\nRadioButtonA=1\r\nLabeledEditA=1\r\nLineA=1\r\n"
        "RMTraceShapeA=1\r\nRMTraceShapeB=1\r\nCircleB=1\r\nLabelTraceIdB=1\r\nFMTraceB=1\r\nTraceIdCoilId="
        "1\r\n"
        "[Position]\r\nTop=0\r\nLeft=0\r\nHeight=0\r\nWidth=0\r\n"
        "[MPC]\r\ntgtIP=127.0.0.1\r\ntgtPort=502\r\n"
        "[LabelA0]\r\nid=0\r\nCaption=Counter\r\nLeft=10\r\nTop=10\r\nWidth=120\r\nShape=bsBox\r\n"
        "[LabelA1]\r\nid=1\r\nCaption=Sawtooth\r\nLeft=10\r\nTop=40\r\nWidth=120\r\nShape=bsBox\r\n"
        "[LabelA2]\r\nid=2\r\nCaption=Bit\r\nLeft=10\r\nTop=70\r\nWidth=120\r\nShape=bsBox\r\n"
        "[LabelA3]\r\nid=3\r\nCaption=Switch\r\nLeft=10\r\nTop=100\r\nWidth=120\r\nShape=bsBox\r\n"
        "[BevelA0]\r\nid=0\r\nLeft=5\r\nTop=5\r\nWidth=400\r\nHeight=190\r\nShape=bsFrame\r\n";
    text += bound("EditA0", 1, "Left=140\r\nTop=10\r\nWidth=120\r\nHeight=21\r\ndec=0\r\n");
    text += bound("EditA1", 2, "Left=140\r\nTop=40\r\nWidth=120\r\nHeight=21\r\ndec=2\r\n");
    text += bound("RectangleA0", 4, "Left=140\r\nTop=72\r\nTrueColor=65280\r\nFalseColor=14737632\r\n");
    text += bound("RectangleB0", 4, "Caption=Bit 1\r\nLeft=165\r\nTop=70\r\nWidth=95\r\n");
    // The sawtooth (s mod 100) / 4 meets both values exactly: 0 at s mod 100 = 0 and 12.5 at 50.
    text += bound("RectangleC0", 2,
                  "Left=140\r\nTop=100\r\nValue1=0\r\nValue2=12.5\r\nString1=Zero\r\nString2=Middle\r\n"
                  "String8=Other\r\n");
    text += bound("ShapeA0", 4,
                  "Left=270\r\nTop=72\r\nWidth=17\r\nHeight=17\r\nShape=stCircle\r\nTrueColor=255\r\n"
                  "FalseColor=32768\r\n");
    text += bound("ButtonA0", 4,
                  "Caption=Pulse\r\nLeft=10\r\nTop=140\r\nWidth=80\r\nHeight=25\r\nReadOnly=1\r\n"
                  "TrueColor=65280\r\nFalseColor=14737632\r\nFont.Name=Arial\r\nFont.Size=10\r\n");
    // Channel 8 carries bit 8 / 4 - 1 = 1 of the frame number, while channel 4 carries bit 0; the
    // captions count from one, hence "Bit 2" here and "Bit 1" above.
    text += bound("CheckBoxA0", 8,
                  "Caption=Bit 2\r\nLeft=100\r\nTop=140\r\nWidth=80\r\nHeight=21\r\nReadOnly=1\r\n"
                  "Color=14737632\r\nFont.Name=Arial\r\nFont.Size=10\r\n");
    text +=
        bound("RadioButtonA0", 1,
              "Caption=Counter mod 8\r\nLeft=420\r\nTop=10\r\nWidth=140\r\nHeight=180\r\nReadOnly=1\r\n"
              "Color=14737632\r\nFont.Name=Arial\r\nFont.Size=10\r\nString1=0\r\nString2=1\r\nString3=2\r\n"
              "String4=3\r\nString5=4\r\nString6=5\r\nString7=6\r\nString8=7\r\n");
    text += bound("LabeledEditA0", 3, "Caption=Sine\r\nLeft=270\r\nTop=110\r\nDec=3\r\n");
    text += bound("LineA0", 4, "Left=300\r\nTop=10\r\nWidth=90\r\nHeight=50\r\nLineWidth=3\r\n");
    // The line: 20 pixels a unit, position 0 at x 270, so that -12.5 .. 12.5 spans x 20 .. 520.
    const std::string line = "WholeLeft=270\r\nWholeRight=770\r\nWholeLeftPos=0\r\nWholeRightPos=25\r\n";
    const std::string connectionText = std::to_string(connection);
    // The zone starts at -12.5 and is 25 long, so it ends at 12.5 like the line. Channel 7 swings
    // by 7 and channel 3 by 3 in phase: at s = 250 the head is at 7 (x 410) and the tail at 3 (x
    // 330), at s = 750 at -7 and -3.
    const std::string strip = "TailPosPort=" + connectionText +
                              "\r\nTailPosChannel=3\r\nTraceIdPort=" + connectionText +
                              "\r\nTraceIdChannel=1\r\nSpeedPort=" + connectionText +
                              "\r\nSpeedChannel=3\r\nZoneName=RM\r\nZoneLeftPos=-12.5\r\nZoneLen=25\r\n";
    text += bound("RMTraceShapeB0", 7, "Top=360\r\nHeight=3\r\nTrueColor=255\r\n" + line + strip);
    text +=
        bound("RMTraceShapeA0", 7,
              "Top=590\r\nHeight=10\r\nShape=stRectangle\r\nTrueColor=16711680\r\nFalseColor=16711680\r\n" +
                  line + strip);
    // CenterPos 11 falls at x 270 + 11 * 20 = 490 on the shared scale.
    text +=
        bound("CircleB0", 4,
              "Top=235\r\nWidth=20\r\nHeight=20\r\nTrueColor=255\r\nFalseColor=32768\r\nDeviceName=Shear\r\n"
              "CenterPos=11\r\n" +
                  line);
    text += bound(
        "LabelTraceIdB0", 1,
        "Left=620\r\nTop=250\r\nZoneName=RM\r\nFont.Name=Arial\r\nFont.Size=9\r\nSmallint1Name=Counter\r\n"
        "Smallint1Port=" +
            connectionText + "\r\nSmallint1Channel=1\r\n");
    // Written without the helper because it has no single port and channel: these keys hold one
    // entry per zone, each followed by a comma, so a change of ZoneNum must change every list.
    text +=
        "[FMTraceB0]\r\nid=0\r\nZoneNum=2\r\nZoneWidth=5.000,7.500,\r\nZoneTraceId_Port=" + connectionText +
        "," + connectionText + ",\r\nZoneTraceId_Channel=1,1,\r\nStripLen_Port=" + connectionText + "," +
        connectionText + ",\r\nStripLen_Channel=4,8,\r\nZoneLR_Port=" + connectionText + "," +
        connectionText + ",\r\nZoneLR_Channel=8,4,\r\nZoneName=F1,F2,\r\nTrueColor=16711680\r\nTop=420\r\n" +
        line;
    text += "[TraceIdCoilId0]\r\nid=0\r\nTraceIdPort=" + connectionText +
            ",\r\nTraceIdChannel=1,\r\nCoilIdPort=" + connectionText +
            ",\r\nCoilIdHighChannel=0,\r\nCoilIdLowChannel=1,\r\n";
    return text;
}

}  // namespace qorsim
