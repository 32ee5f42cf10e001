// The media library's carts as the browser's table: one row a cart with its number, title,
// length, intro, extro and audio file, and the media item's text for a drag.
#pragma once

#include "playout/HDItem.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MediaLibrary;

class MediaTableModel : public QAbstractTableModel {
public:
    enum Column { CartColumn, TitleColumn, LengthColumn, IntroColumn, ExtroColumn, FileColumn, ColumnCount };
    // The role under which a cell gives the value it sorts by: the reference text for the
    // cart number, seconds for the times, the text otherwise.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit MediaTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Reads every cart of the library afresh, in reference order; an empty table for none.
    void Load(const MediaLibrary* library);
    // Reads one cart afresh after the library told of a change to it: its row shows the
    // cart as it is now, a new cart gets its row in reference order, a cart gone loses it.
    void Reload(const MediaLibrary& library, const std::string& reference);
    void Clear();

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // The media item of row r, null outside the table.
    HDItemPtr ItemAt(int32_t row) const;
    // The row of the reference, -1 when the table has none.
    int32_t RowOf(const std::string& reference) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The media item text of the first cart among the indexes: a log view takes exactly one
    // media item text, so a drag of several selected carts carries the first of them.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    std::vector<HDItemPtr> m_items;
};
