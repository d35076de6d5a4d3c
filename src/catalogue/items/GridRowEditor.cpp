#include "catalogue/items/GridRowEditor.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"

namespace catalogue {

GridRowEditor::GridRowEditor(DBGridEh *grid, const QString &keyField, Writer writer)
    : QObject(grid), m_grid(grid), m_keyField(keyField), m_writer(std::move(writer))
{
    connect(grid, &DBGridEh::currentRowChanged, this, &GridRowEditor::currentRowChanged);
    // A sort reads the rows again: the pending row goes first (a refused one
    // stays in edit, and the grid then does not sort).
    connect(grid, &DBGridEh::sortRequested, this, &GridRowEditor::post);
}

bool GridRowEditor::editing() const
{
    return m_grid->queryModel()->editingRow() >= 0;
}

bool GridRowEditor::post()
{
    // An editor still open hands its value over when it loses the focus.
    m_grid->setFocus();
    GridQueryModel *model = m_grid->queryModel();
    const int row = model->editingRow();
    if (row < 0)
        return true;
    m_posting = true;
    try {
        const qint64 key = m_writer(row, model->pendingValues(), model->editingIsNew());
        model->setStoredValue(row, m_keyField, key);
        model->acceptEdits();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        m_grid->setCurrentRow(row);
        m_posting = false;
        return false;
    }
    m_posting = false;
    return true;
}

void GridRowEditor::cancel()
{
    // Dropping a new row moves the cursor; that move must not post it.
    m_posting = true;
    m_grid->queryModel()->cancelEdits();
    m_posting = false;
}

void GridRowEditor::currentRowChanged(int row)
{
    if (m_posting)
        return;
    const int editing = m_grid->queryModel()->editingRow();
    if (editing >= 0 && editing != row)
        post();
}

} // namespace catalogue
