// A list of rows in columns under headings, for reading only (the report view of a list).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/runtime.h"

namespace ui {

struct ListColumn {
    std::string heading;
    float width = 0;  // twips
    friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

class ListView : public Control {
public:
    ListView(Form& form, const ControlRow& row) : Control(form, Kind::ListView, row) {}

    const std::vector<ListColumn>& headings() const { return headings_; }
    void headings(std::vector<ListColumn> value) { set(headings_, value); }
    using Row = std::vector<std::string>;
    const std::vector<Row>& rows() const { return rows_; }
    // Replaces every row at once: the binding rebuilds its list once, not once per row.
    void rows(std::vector<Row> value)
    {
        if (rows_ == value)
            return;
        rows_ = std::move(value);
        ++rowsVersion_;
        notify();
    }
    // Changes whenever the rows do, so a binding tells a new list from a move of the control.
    std::uint64_t rowsVersion() const { return rowsVersion_; }

    // The row the user chose (a click, or Enter or Space on the row with the focus), -1 before any; it
    // raises Click.
    int ListIndex() const { return listIndex_; }
    std::function<void()> Click;
    void userChoose(int row)
    {
        postUser([this, row] {
            if (row < 0 || row >= static_cast<int>(rows_.size()))
                return;
            listIndex_ = row;
            runtime().runHandler(Click);
        });
    }

private:
    int listIndex_ = -1;
    std::vector<ListColumn> headings_;
    std::vector<Row> rows_;
    std::uint64_t rowsVersion_ = 0;
};

}  // namespace ui
