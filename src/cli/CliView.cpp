#include "cli/CliView.h"

namespace zevir::cli {

CliView::CliView()
{
    for (auto& row : cells_)
        row.fill("00");
}

void CliView::AppendLog(const std::string& line)
{
    if (log.size() >= MaxLogLines)
        log.erase(log.begin());
    log.push_back(line);
}

void CliView::ShowMessageDialog(const std::string& text, const std::string& caption)
{
    messages.push_back(caption + ": " + text);
}

void CliView::ShowError(const std::string& text)
{
    errors.push_back(text);
}

void CliView::SetChannelButton(int channel, bool enabled, bool)
{
    if (channel >= 0 && channel < static_cast<int>(buttons_.size()))
        buttons_[static_cast<std::size_t>(channel)] = enabled;
}

bool CliView::ChannelButtonEnabled(int channel) const
{
    return channel >= 0 && channel < static_cast<int>(buttons_.size()) &&
           buttons_[static_cast<std::size_t>(channel)];
}

void CliView::ShowOperationProgress(const OperationProgress& progress)
{
    if (onProgress)
        onProgress(progress);
}

void CliView::ShowOperationOutcome(const OperationOutcome& outcome)
{
    outcomes.push_back(outcome);
}

void CliView::SetRegCell(int col, int row, const std::string& text)
{
    if (col >= 1 && col <= GridCells && row >= 1 && row <= GridCells)
        cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = text;
}

std::string CliView::RegCell(int col, int row) const
{
    if (col >= 1 && col <= GridCells && row >= 1 && row <= GridCells)
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
    return "00";
}

} // namespace zevir::cli
