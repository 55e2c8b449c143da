#pragma once

#include <QComboBox>
#include <QString>

namespace components {

// The mask selector: a drop-down list of the descriptions of a filter text
// "description|mask|description|mask...", each standing for its mask.
class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget *parent = nullptr);

    // Lists the descriptions of `filter` in order and makes the first
    // current. A description without a mask stands for the empty mask.
    void SetFilter(const QString &filter);
    QString Filter() const { return m_filter; }

    // The mask of the current entry. With no entry current the last one
    // becomes current first; with no entries at all the mask is "*.*".
    QString Mask() const;

signals:
    // The user picked an entry; never raised for changes made by program.
    void Change();

private:
    QString m_filter;
};

} // namespace components
