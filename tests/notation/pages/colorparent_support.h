// A parent window that keeps every colour its colour wells tell it of
// (WM_WELL_COLORCHANGED: wParam the button's id, lParam the colour), for the
// well's tests in each library that carries a copy of it. Included by one
// file of a test program.
#pragma once

#include "notation/pages/colorwell.h"

#include <vector>

namespace {

class ColorParent : public CWnd {
public:
    struct Told {
        WPARAM id;
        COLORREF color;
    };
    std::vector<Told> told;

protected:
    LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam) {
        told.push_back({wParam, static_cast<COLORREF>(lParam)});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColorParent, CWnd)
    ON_MESSAGE(WM_WELL_COLORCHANGED, &ColorParent::OnColorChanged)
END_MESSAGE_MAP()

}  // namespace
