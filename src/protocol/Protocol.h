// The box's USB HID protocol: every command code, reply code, TextCommand
// mnemonic, register and bank the tool uses, and the fixed byte offsets of the
// 513-byte report frames. Nothing else in the program spells these numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zevir::proto {

inline constexpr std::uint16_t VendorId = 0x0416;
inline constexpr std::uint16_t ProductId = 0xFE01;

// Report ID byte plus 512 data bytes.
inline constexpr std::size_t ReportSize = 513;

// Byte offsets inside a report frame.
inline constexpr std::size_t ReportIdOffset = 0;
inline constexpr std::size_t CodeOffset = 5;      // 32-bit little-endian code
inline constexpr std::size_t ChannelOffset = 9;   // channel, packet index or version byte
inline constexpr std::size_t Param1Offset = 10;   // pair count, slot, tab index, rows
inline constexpr std::size_t Param2Offset = 11;   // register bank of a read
inline constexpr std::size_t PayloadOffset = 33;  // payload up to the end of the frame

// TextCommand line inside the payload: "S00", mnemonic, sign + 3 digits, CR LF.
inline constexpr std::size_t TextPrefixOffset = 33;
inline constexpr std::size_t MnemonicOffset = 36;
inline constexpr std::size_t NumberFieldOffset = 39;
inline constexpr std::size_t TextCrOffset = 43;
inline constexpr std::size_t TextLfOffset = 44;
inline constexpr std::string_view TextPrefix = "S00";
inline constexpr std::size_t MnemonicLength = 3;
inline constexpr char TextCr = '\r';
inline constexpr char TextLf = '\n';

// Information reply fields.
inline constexpr std::size_t InfoEdgeBlendOffset = 9;
inline constexpr std::size_t InfoModelCodeOffset = 11;     // 16-bit little-endian
inline constexpr std::size_t OutputResolutionOffset = 33;  // four (w, h) pairs
inline constexpr std::size_t InfoInputResolutionOffset = 65;
inline constexpr std::size_t ResolutionReplyOffset = 33;   // replies 0x0004 and 0x0005
// A (width, height) pair: two 16-bit little-endian words.
inline constexpr std::size_t ResolutionPairBytes = 4;

// A register pair in the payload: address byte, value byte.
inline constexpr std::size_t RegisterPairBytes = 2;
// Register replies carry at most this many pairs in one frame.
inline constexpr std::size_t MaxRegisterPairs = (ReportSize - PayloadOffset) / RegisterPairBytes;
// A register read never asks for more than this many registers.
inline constexpr std::size_t MaxRegisterRead = 128;

// Mesh table packets (0x1001, 0x1002) carry up to three columns of 16-bit words.
inline constexpr int MeshColumnsPerPacket = 3;
inline constexpr std::size_t MeshWordBytes = 2;
// The mesh commit (0x1003) carries the channel as a 32-bit word from byte 9.
inline constexpr std::size_t MeshCommitEnd = ChannelOffset + 4;

// Uniformity table packets (0x1004, 0x1005): 120 entries of 32 bits each,
// six packets for the 680 entries; the last offset packet carries the
// enable flag in the last byte of the frame.
inline constexpr int UniEntriesPerPacket = 120;
inline constexpr int UniPacketCount = 6;
inline constexpr std::size_t UniEntryBytes = 4;
inline constexpr std::size_t UniEnableByte = ReportSize - 1;
// Gain of a uniformity point that leaves the picture as it is (factor 1.0).
inline constexpr std::int32_t UniGainUnity = 8191;
// A point written through the uniformity bank's data port: two index bytes,
// then nine data bytes holding three 10-bit offsets and three 14-bit gains,
// least significant bit first.
inline constexpr int UniIndexBytes = 2;
inline constexpr int UniPointBytes = 9;
inline constexpr int UniPointCopies = 3;
inline constexpr int UniOffsetBits = 10;
inline constexpr int UniGainBits = 14;

// The box keeps ten warp slots (0x0401) and five profiles per channel (0x0501, 0x0502).
inline constexpr int WarpSlotCount = 10;
inline constexpr int ProfileCount = 5;
// "WPM" numbers the warp slots from 6 on.
inline constexpr int WarpProgramBase = 6;

namespace cmd {
inline constexpr std::uint32_t GetVersion = 0x0001;
inline constexpr std::uint32_t GetInformation = 0x0002;
inline constexpr std::uint32_t SelectChannel = 0x0003;
inline constexpr std::uint32_t ResetBoxWarp = 0x0101;
inline constexpr std::uint32_t ResetAll = 0x0102;
inline constexpr std::uint32_t EdgeBlendMarker = 0x0202;
inline constexpr std::uint32_t ResetUniformity = 0x0301;
inline constexpr std::uint32_t SaveWarpMap = 0x0401;
inline constexpr std::uint32_t SaveProfile = 0x0501;
inline constexpr std::uint32_t LoadProfile = 0x0502;
inline constexpr std::uint32_t MeshXPacket = 0x1001;
inline constexpr std::uint32_t MeshYPacket = 0x1002;
inline constexpr std::uint32_t MeshCommit = 0x1003;
inline constexpr std::uint32_t UniGainPacket = 0x1004;
inline constexpr std::uint32_t UniOffsetPacket = 0x1005;
inline constexpr std::uint32_t WriteRegisters = 0x2001;
inline constexpr std::uint32_t ReadRegisters = 0x2002;
inline constexpr std::uint32_t TextCommand = 0x3001;
}  // namespace cmd

namespace reply {
inline constexpr std::uint32_t None = 0x0000;
inline constexpr std::uint32_t Version = 0x0001;
inline constexpr std::uint32_t Information = 0x0002;
inline constexpr std::uint32_t InputResolution = 0x0004;
inline constexpr std::uint32_t OutputResolution = 0x0005;
inline constexpr std::uint32_t SaveDone = 0x0401;
inline constexpr std::uint32_t MeshXTaken = 0x1001;
inline constexpr std::uint32_t MeshYTaken = 0x1002;
inline constexpr std::uint32_t MeshCommitted = 0x1003;
inline constexpr std::uint32_t UniGainTaken = 0x1004;
inline constexpr std::uint32_t UniOffsetTaken = 0x1005;
inline constexpr std::uint32_t RegistersWritten = 0x2001;
inline constexpr std::uint32_t RegistersRead = 0x2002;
inline constexpr std::uint32_t TextDone = 0x3001;
}  // namespace reply

// TextCommand mnemonics, always three letters.
namespace mn {
inline constexpr std::string_view EdgeLeft = "LEB", EdgeRight = "REB", EdgeTop = "TEB",
                                  EdgeBottom = "BEB";
inline constexpr std::string_view ShiftLeft = "EFL", ShiftRight = "EFR", ShiftTop = "EFT",
                                  ShiftBottom = "EFB";
inline constexpr std::string_view CornerTL = "OTL", CornerTR = "OTR", CornerBL = "OBL",
                                  CornerBR = "OBR";
inline constexpr std::string_view GammaTransition = "EBG";
inline constexpr std::string_view GammaGain = "EBA";
inline constexpr std::string_view GammaBias = "EBL";
inline constexpr std::string_view TransOffsetR = "ETR", TransOffsetG = "ETG",
                                  TransOffsetB = "ETB";
inline constexpr std::string_view NonTransOffsetR = "ENR", NonTransOffsetG = "ENG",
                                  NonTransOffsetB = "ENB";
inline constexpr std::string_view ColorGainR = "EGR", ColorGainG = "EGG", ColorGainB = "EGB";
inline constexpr std::string_view ColorOffsetR = "EOR", ColorOffsetG = "EOG",
                                  ColorOffsetB = "EOB";
inline constexpr std::string_view HZoom = "HZM", VZoom = "VZM";
inline constexpr std::string_view HPan = "HPN", VPan = "VPN";
inline constexpr std::string_view OverLapLeft = "OLE", OverLapRight = "ORE", OverLapTop = "OTE",
                                  OverLapBottom = "OBE";
inline constexpr std::string_view ResetChannel = "RXT";
inline constexpr std::string_view LoadWarpProgram = "WPM";
inline constexpr std::string_view TestKeystone = "VKY";
}  // namespace mn

// The hidden test line is one fixed text without a sign.
inline constexpr std::string_view TestLine = "B39CHOD901";
// The number field of the hidden keystone test line ("VKY").
inline constexpr std::string_view TestKeystoneField = "W022";

// Registers of the processing chip. Register 0x00 of every bank selects the bank.
namespace reg {
inline constexpr std::uint8_t BankSelect = 0x00;
// An 8-bit bank number and an 8-bit address.
inline constexpr int BankCount = 256;
inline constexpr int RegistersPerBank = 256;
// The bank every register write selects again when it is done.
inline constexpr std::uint8_t MainBank = 0x00;

inline constexpr std::uint8_t UniformityBank = 1;
inline constexpr std::uint8_t UniEnable = 0x24;
inline constexpr std::uint8_t UniIndex = 0x25;
inline constexpr std::uint8_t UniData = 0x26;
// Written to UniEnable, opens the point data port; 0 and 1 close it.
inline constexpr std::uint8_t UniPointWrite = 0x02;

inline constexpr std::uint8_t CursorBank = 3;
inline constexpr std::uint8_t NormalDisplay0 = 0x1A;
inline constexpr std::uint8_t NormalDisplay1 = 0x1B;
inline constexpr std::uint8_t NormalDisplay2 = 0x1C;
inline constexpr std::uint8_t NormalDisplay3 = 0x1D;
inline constexpr std::uint8_t NormalDisplayValue = 0x00;
inline constexpr std::uint8_t CursorDisplay = 0x40;
inline constexpr std::uint8_t CursorXLow = 0x42;
inline constexpr std::uint8_t CursorXHigh = 0x43;
inline constexpr std::uint8_t CursorYLow = 0x44;
inline constexpr std::uint8_t CursorYHigh = 0x45;
inline constexpr std::uint8_t CursorHidden = 0x8A;  // + 1 shows the cursor

inline constexpr std::uint8_t CursorColourBank = 4;
inline constexpr std::uint8_t CursorRed = 0x38;
inline constexpr std::uint8_t CursorGreen = 0x48;
inline constexpr std::uint8_t CursorBlue = 0x58;

inline constexpr std::uint8_t PatternBank = 5;
inline constexpr std::uint8_t Pattern = 0x52;
}  // namespace reg

// Values of the pattern register.
namespace pattern {
inline constexpr std::uint8_t Off = 0x00, White = 0x77, Red = 0x17, Green = 0x27, Blue = 0x47,
                              Cyan = 0x67, Magenta = 0x53, Yellow = 0x37;
}  // namespace pattern

// Cursor colour register values: entry 0 marks a point that cannot move
// further, entries 1..7 the colours of the patterns White..Yellow.
struct CursorRgb {
    std::uint8_t red, green, blue;
};
inline constexpr std::size_t CursorColourCount = 8;
inline constexpr CursorRgb CursorColours[CursorColourCount] = {
    {0xFF, 0x80, 0x00}, {0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00},
};

// The model whose cursor stays hidden after a channel switch.
inline constexpr std::uint16_t CursorHiddenModel = 602;

}  // namespace zevir::proto
