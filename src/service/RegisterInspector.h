// The register inspector: reads and writes single registers of the box's
// processing chip and reads a bank into the grid; the detail view shows a
// register with the following ones as 16- and 32-bit values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/Context.h"
#include "link/ExchangeOperation.h"
#include "link/OperationRunner.h"

namespace zevir {

class RegisterInspector {
public:
    struct Cell {
        int col = 1;
        int row = 1;
    };

    // What the detail view shows for a selected register. A register text in
    // reach that is not hexadecimal stops the update: `complete` is false
    // and the fields after it are left empty.
    struct Detail {
        std::string bank, address, value;
        std::optional<std::uint8_t> bits;
        std::string raw2, dec2, raw4, dec4;
        bool complete = false;
    };

    static constexpr int BankReadCount = 128;

    explicit RegisterInspector(Context& context) : ctx_(context) {}

    // The grid's current cell, kept by the page.
    void SetCurrentCell(Cell cell) { current_ = cell; }
    Cell currentCell() const { return current_; }

    void RegGridKeyPress(char key);
    void RegGridSetEditText(int col, int row, const std::string& text);
    void RegGridDblClick();
    void BtnReadBankClick();
    Detail RegGridSelectCell(int col, int row);
    void BitClick(int bit, bool checked);

    static int Address(int col, int row) { return (row - 1) * 16 + (col - 1); }
    // "0x" + text as a hexadecimal number, as the grid cells are read.
    static std::optional<std::uint32_t> ParseCell(const std::string& text);
    // The converter: a signed 64-bit number (decimal, "$" or "0x" hex) as at
    // least eight upper-case hexadecimal digits.
    static std::string IntToHex(const std::string& text);

private:
    ExchangeOperation::Exchange ReadCurrentCell();
    void Run(std::string title, std::vector<ExchangeOperation::Exchange> exchanges);
    void OnRead(const InputReport& report);
    std::optional<std::uint8_t> Bank();

    Context& ctx_;
    Cell current_;
};

}  // namespace zevir
