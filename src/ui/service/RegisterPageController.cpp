/*
 * Connects the register grid, the bank button, the bit boxes and the number converter to a
 * RegisterInspector and writes its answers back to the page. Cell text goes to the inspector while
 * it is typed and again when the editor's data is committed. Enter travels separately as '\r': the
 * delegate reports it while an editor is open, the controller's event filter when none is.
 * Selecting a cell yields a Detail, which fills the labels and boxes. Qt's signals give row before
 * column and the inspector takes column first, so the lambdas swap the two.
 */
#include "ui/service/RegisterPageController.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "service/RegisterInspector.h"
#include "ui/service/RegisterPage.h"

namespace zevir {

namespace {

// Reports the editor's text on every change and when it closes, and sees
// Enter before the editor is closed by it, as the inspector expects.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(RegisterInspector& inspector, QObject* parent)
        : QStyledItemDelegate(parent), inspector_(inspector)
    {
    }

    // The base class makes the editor; if that is a line edit, its typing is forwarded under the
    // cell's column and row, which are captured by value because the index is not valid beyond
    // this call.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int col = index.column(), row = index.row();
            // textEdited fires for typing but not for setText, so loading the cell's old text into
            // the editor is not reported as an edit. The line edit is the context object, which
            // ends the connection when the editor is destroyed.
            connect(line, &QLineEdit::textEdited, line, [this, col, row](const QString& text) {
                inspector_.RegGridSetEditText(col, row, text.toStdString());
            });
        }
        return editor;
    }

    // The table gets the text first, then the inspector gets the same final text, so both hold it
    // even if the editor's content was last changed by something other than typing.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            inspector_.RegGridSetEditText(index.column(), index.row(), line->text().toStdString());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The text typed so far has already gone out through textEdited, so the inspector holds it
        // when '\r' arrives. The base class must still see the event, since it commits and closes
        // the editor.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                inspector_.RegGridKeyPress('\r');
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    RegisterInspector& inspector_;
};

}  // namespace

RegisterPageController::RegisterPageController(RegisterInspector& inspector, RegisterPage& page,
                                               QObject* parent)
    : QObject(parent), inspector_(inspector), page_(page), gridObject_(page.RegGrid)
{
    // setItemDelegate does not take ownership; the controller is the delegate's parent and deletes
    // it.
    page.RegGrid->setItemDelegate(new CellDelegate(inspector, this));
    page.RegGrid->installEventFilter(this);
    connect(page.RegGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { RegGridSelectCell(col, row); });
    connect(page.RegGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // RegGridDblClick takes no coordinates, so the current cell has to be set before it is
        // called.
        inspector_.SetCurrentCell({col, row});
        inspector_.RegGridDblClick();
    });
    connect(page.BtnReadBank, &QPushButton::clicked, this,
            [this] { inspector_.BtnReadBankClick(); });
    // clicked, unlike toggled, stays silent on setChecked, so filling the boxes in
    // RegGridSelectCell does not come back as BitClick.
    for (int bit = 0; bit < 8; ++bit)
        connect(page.CBBit[static_cast<std::size_t>(bit)], &QCheckBox::clicked, this,
                [this, bit](bool checked) { inspector_.BitClick(bit, checked); });
    connect(page.EdIntToHex, &QLineEdit::textChanged, this,
            &RegisterPageController::EdIntToHexChange);
}

void RegisterPageController::RegGridSelectCell(int col, int row)
{
    // Row 0 and column 0 are headers, and Qt reports -1 when no cell is current; in both cases the
    // detail view keeps what it shows.
    if (col < 1 || row < 1)
        return;
    inspector_.SetCurrentCell({col, row});
    const RegisterInspector::Detail d = inspector_.RegGridSelectCell(col, row);
    page_.STBank->setText(QString::fromStdString(d.bank));
    page_.STAddr->setText(QString::fromStdString(d.address));
    page_.STValue->setText(QString::fromStdString(d.value));
    // Without bits the boxes stay as they were. Otherwise box n takes bit n: a value of 5 checks
    // boxes 0 and 2 and clears the rest.
    if (d.bits) {
        for (int bit = 0; bit < 8; ++bit)
            page_.CBBit[static_cast<std::size_t>(bit)]->setChecked((*d.bits >> bit) & 1);
    }
    // An empty string here means no new text: each of these four labels then keeps its previous
    // content.
    if (!d.raw2.empty())
        page_.STRaw2Bytes->setText(QString::fromStdString(d.raw2));
    if (!d.dec2.empty())
        page_.STDec2Bytes->setText(QString::fromStdString(d.dec2));
    if (!d.raw4.empty())
        page_.STRaw4Bytes->setText(QString::fromStdString(d.raw4));
    if (!d.dec4.empty())
        page_.STDec4Bytes->setText(QString::fromStdString(d.dec4));
}

void RegisterPageController::EdIntToHexChange(const QString& text)
{
    page_.STIntToHex->setText(
        QString::fromStdString(RegisterInspector::IntToHex(text.trimmed().toStdString())));
}

bool RegisterPageController::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a cell without an open editor opens it, and counts as Enter.
    if (event->type() == QEvent::KeyPress && watched == gridObject_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in an open editor reaches the grid too, after the editor.
        const auto* editor = page_.RegGrid->viewport()->findChild<QLineEdit*>();
        const bool editing = editor != nullptr && editor->isVisible();
        // '\r' is reported before the editor opens. Returning true keeps the table from handling
        // the same key press again; with an editor open the delegate has already reported it, so
        // it is passed on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !editing) {
            inspector_.RegGridKeyPress('\r');
            page_.RegGrid->edit(page_.RegGrid->currentIndex());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::vector<QWidget*> RegisterPageController::pages() const
{
    return {&page_};
}

}  // namespace zevir
