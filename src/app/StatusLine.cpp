#include "app/StatusLine.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "protocol/Format.h"

namespace zevir {

namespace {

constexpr int Margin = 4;
// The link text takes what it needs within these bounds; the activity the rest.
constexpr int LinkMinWidth = 120;
constexpr int LinkMaxWidth = 380;
constexpr int LogButtonWidth = 34;
constexpr int HelpButtonWidth = 22;
constexpr int CancelButtonWidth = 54;
// Dynamic property on the activity label: "progress", "Done", "Failed" or "Aborted".
constexpr const char* KindProperty = "kind";

const char* ResultName(OperationResult result)
{
    switch (result) {
    case OperationResult::Done:
        return "Done";
    case OperationResult::Failed:
        return "Failed";
    case OperationResult::Aborted:
        return "Aborted";
    }
    return "Failed";
}

QLabel* Sunken(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(3);
    return label;
}

QToolButton* SmallButton(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setGeometry(place);
    // The keyboard stays with the pages and their shortcuts.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

StatusLine::StatusLine(int width, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    resize(width, Height);

    const int h = Height - 2;
    const int helpX = width - Margin - HelpButtonWidth;
    const int logX = helpX - 2 - LogButtonWidth;
    LinkLabel = Sunken(this, "STLinkState", QRect(Margin, 1, LinkMinWidth, h));
    ActivityLabel = Sunken(this, "STActivity", QRect(Margin + LinkMinWidth + 3, 1, 0, h));
    activityRight_ = logX - 3;
    cancelLeft_ = logX - 2 - CancelButtonWidth;
    CancelButton = SmallButton(this, "BtnCancelWork", QStringLiteral("Cancel"),
                               QRect(cancelLeft_, 1, CancelButtonWidth, h));
    CancelButton->hide();
    LogButton =
        SmallButton(this, "BtnShowLog", QStringLiteral("Log"), QRect(logX, 1, LogButtonWidth, h));
    HelpButton =
        SmallButton(this, "BtnShowHelp", QStringLiteral("?"), QRect(helpX, 1, HelpButtonWidth, h));

    setClock({});
    SetLinkText(QStringLiteral("Not connected"));
    SetActivity(QString(), "");
}

void StatusLine::setClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : &QTime::currentTime;
}

QString StatusLine::LinkStateText(const ToolState& state)
{
    if (!state.connected())
        return QStringLiteral("Not connected");
    QStringList parts;
    if (state.ActiveChannelMask != 0)
        parts << QStringLiteral("model %1").arg(state.ModelCode);
    if (state.FirmwareVersion != 0)
        parts << QStringLiteral("firmware ") +
                     QString::fromStdString(VersionText(state.FirmwareVersion));
    if (state.ActiveChannelMask == 0) {
        parts << QStringLiteral("no channels reported yet");
        return QStringLiteral("Connected: ") + parts.join(QStringLiteral(", "));
    }

    // Channels of one resolution together, in the order they first appear.
    std::vector<std::pair<std::string, std::vector<int>>> groups;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        if ((state.ActiveChannelMask & (1u << ch)) == 0)
            continue;
        const ChannelState& c = state.channels.at(static_cast<std::size_t>(ch));
        const std::string res = ResolutionText(c.OutputWidth, c.OutputHeight);
        auto it = groups.begin();
        while (it != groups.end() && it->first != res)
            ++it;
        if (it == groups.end())
            it = groups.insert(groups.end(), {res, {}});
        it->second.push_back(ch + 1);
    }
    QStringList channels;
    for (const auto& [res, numbers] : groups) {
        // Runs of neighbours as "1-4".
        QStringList runs;
        for (std::size_t i = 0; i < numbers.size();) {
            std::size_t j = i;
            while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
                ++j;
            runs << (j == i ? QString::number(numbers[i])
                            : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
            i = j + 1;
        }
        channels << QStringLiteral("CH %1: %2")
                        .arg(runs.join(QStringLiteral(", ")), QString::fromStdString(res));
    }
    parts << channels.join(QStringLiteral("; "));
    // Channels whose warp shown could not be computed: the box holds an older one.
    QStringList differs;
    for (int ch = 0; ch < ChannelCount; ++ch)
        if ((state.ActiveChannelMask & (1u << ch)) != 0 &&
            state.WarpDiffers[static_cast<std::size_t>(ch)])
            differs << QString::number(ch + 1);
    QString text = QStringLiteral("Connected: ") + parts.join(QStringLiteral(", "));
    if (!differs.isEmpty())
        text += QStringLiteral(" — box holds an older warp on CH ") +
                differs.join(QStringLiteral(", "));
    return text;
}

QString StatusLine::ProgressText(const OperationProgress& progress)
{
    const QString title = QString::fromStdString(progress.title);
    if (progress.total > 0)
        return QStringLiteral("%1: %2 of %3").arg(title).arg(progress.done).arg(progress.total);
    if (progress.done > 0)
        return QStringLiteral("%1: %2").arg(title).arg(progress.done);
    return title;
}

QString StatusLine::OutcomeText(const OperationOutcome& outcome, const QTime& at)
{
    return at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
           QString::fromStdString(outcome.text);
}

void StatusLine::ShowLinkState(const ToolState& state)
{
    SetLinkText(LinkStateText(state));
}

void StatusLine::SetLinkText(const QString& text)
{
    linkText_ = text;
    const QMargins frame = LinkLabel->contentsMargins();
    const int needed = QFontMetrics(LinkLabel->font()).horizontalAdvance(text) +
                       LinkLabel->indent() + frame.left() + frame.right() + 8;
    QRect link = LinkLabel->geometry();
    link.setWidth(std::clamp(needed, LinkMinWidth, LinkMaxWidth));
    LinkLabel->setGeometry(link);
    QRect activity = ActivityLabel->geometry();
    activity.setLeft(link.right() + 4);
    activity.setRight(CancelButton->isVisibleTo(this) ? cancelLeft_ - 3 : activityRight_);
    ActivityLabel->setGeometry(activity);
    ShowElided(LinkLabel, linkText_);
    ShowElided(ActivityLabel, activityText_);
}

void StatusLine::ShowOperationProgress(const OperationProgress& progress)
{
    running_ = true;
    SetActivity(ProgressText(progress), "progress");
}

void StatusLine::ShowOperationOutcome(const OperationOutcome& outcome)
{
    running_ = false;
    SetActivity(OutcomeText(outcome, clock_()), ResultName(outcome.result));
}

void StatusLine::ShowCancel(bool shown)
{
    CancelButton->setVisible(shown);
    // Lays the activity out again beside or without the button.
    SetLinkText(linkText_);
}

void StatusLine::SetActivity(const QString& text, const char* kind)
{
    activityText_ = text;
    ActivityLabel->setProperty(KindProperty, QString::fromLatin1(kind));
    // An operation that did not end well stands out from the rest of the line.
    const bool bad = qstrcmp(kind, "Failed") == 0 || qstrcmp(kind, "Aborted") == 0;
    ActivityLabel->setStyleSheet(bad ? QStringLiteral("QLabel { color: #a00000; }") : QString());
    ShowElided(ActivityLabel, text);
}

void StatusLine::ShowElided(QLabel* label, const QString& text)
{
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width() - label->indent() - 2;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    label->setText(shown);
    label->setToolTip(text);
}

} // namespace zevir
