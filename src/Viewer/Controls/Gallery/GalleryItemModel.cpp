/*
 * Keeps the gallery's rows in a vector that is replaced only as a whole, and builds a row's
 * property map anew on each request.
 */
#include "GalleryItemModel.h"

namespace Tavlo::Viewer {

namespace {
constexpr int ItemRole = Qt::UserRole + 1;
}

void GalleryItemModel::SetItems(std::vector<Item> items, bool reloadOnClick)
{
    // Rows and flag both change inside the reset, so an attached view never pairs old rows with
    // the new flag.
    beginResetModel();
    _Items = std::move(items);
    _ReloadOnClick = reloadOnClick;
    endResetModel();
}

QVariantMap GalleryItemModel::ItemAt(qsizetype row) const
{
    // With three rows, -1 and 3 both give an empty map.
    if (row < 0 || size_t(row) >= _Items.size()) return {};
    const Item& item = _Items[size_t(row)];
    return {{QStringLiteral("imageSource"), item.imageSource},
            {QStringLiteral("reloadOnClick"), _ReloadOnClick},
            {QStringLiteral("isTrustedAccess"), item.isTrustedAccess}};
}

int GalleryItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(_Items.size());
}

QVariant GalleryItemModel::data(const QModelIndex& index, int role) const
{
    if (role != ItemRole || !index.isValid()) return {};
    return ItemAt(index.row());
}

QHash<int, QByteArray> GalleryItemModel::roleNames() const
{
    // One role: a delegate reads it as modelData.
    return {{ItemRole, QByteArrayLiteral("item")}};
}

} // namespace Tavlo::Viewer
