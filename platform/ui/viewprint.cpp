// A view's printing protocol, the Print, direct print and Print Preview
// commands over one page loop, and the application's Print Setup.
#include "platform/gdi/printdc.h"
#include "platform/ui/app.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/prompt.h"

#include <QPrinter>

// The page loop, which reaches the view's protected protocol.
class CViewPrinting {
public:
    // Runs a document on `dc`: OnBeginPrinting, the pages, OnEndPrinting.
    // False when the device failed (the document was aborted then).
    static bool Run(CView& view, CPrintDC& dc, CPrintInfo& info) {
        // OnBeginPrinting and OnEndPrinting run as a pair even when the document fails to start,
        // so a view can release in the second what it set up in the first.
        view.OnBeginPrinting(&dc, &info);
        // Short-circuits: a failed StartDoc skips the pages, and a failed page skips EndDoc. Each
        // such failure then aborts the document.
        const bool printed = StartDoc(view, dc) && Pages(view, dc, info) && dc.EndDoc() > 0;
        if (!printed)
            dc.AbortDoc();
        view.OnEndPrinting(&dc, &info);
        return printed;
    }

    static BOOL Prepare(CView& view, CPrintInfo& info) { return view.OnPreparePrinting(&info); }

private:
    static bool StartDoc(CView& view, CPrintDC& dc) {
        const CDocument* document = view.GetDocument();
        // The job is named after the document's title, or after the application's name when the
        // view has no document.
        return dc.StartDoc(document ? document->GetTitle() : GetAppName()) > 0;
    }

    static bool Pages(CView& view, CPrintDC& dc, CPrintInfo& info) {
        // The range defaults to min..max. With the default max of 0xFFFF, CView::OnPrepareDC stops
        // the loop after page 1. m_bContinuePrinting is checked before each page and again after
        // OnPrepareDC, which may clear it.
        for (UINT page = info.GetFromPage(); page <= info.GetToPage() && info.m_bContinuePrinting; ++page) {
            info.m_nCurPage = page;
            view.OnPrepareDC(&dc, &info);
            if (!info.m_bContinuePrinting)
                break;
            // The draw rectangle starts as the device's printable size in device pixels, converted
            // through the mapping mode OnPrepareDC has just set.
            info.m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
            dc.DPtoLP(&info.m_rectDraw);
            if (dc.StartPage() <= 0)
                return false;
            view.OnPrint(&dc, &info);
            if (dc.EndPage() <= 0)
                return false;
        }
        return true;
    }
};

void CView::OnDraw(CDC*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // A document that did not say how many pages it has prints one.
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

// Preview asks nothing, and direct printing needs a target already chosen. Otherwise the dialog
// must end with OK and leave a target.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo)
        return FALSE;
    if (pInfo->m_bPreview)
        return TRUE;
    if (pInfo->m_bDirect) {
        if (pInfo->m_strTarget.empty()) {
            ShowPrompt("No printers are installed.", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        return TRUE;
    }
    CPrintDialog dialog(pInfo, FALSE, GetParentFrame());
    return dialog.DoModal() == IDOK && !pInfo->m_strTarget.empty();
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

namespace {

// Preparation comes first, then a printer DC for the chosen target, then the page loop. A
// cancelled preparation is silent, while each later failure is shown as a prompt naming the
// target.
void Print(CView& view, BOOL direct) {
    CPrintInfo info;
    info.m_bDirect = direct;
    if (!CViewPrinting::Prepare(view, info))
        return;
    CPrintDC dc;
    if (!dc.CreatePrinterDC(info.m_strTarget, info.m_paper, info.m_settings)) {
        ShowPrompt("The printer \"" + info.m_strTarget + "\" cannot be used.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!CViewPrinting::Run(view, dc, info))
        ShowPrompt("Printing to \"" + info.m_strTarget + "\" failed.", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool PrintViewOn(CView& view, QPrinter& printer, CDrawingObserver* observer) {
    CPrintInfo info;
    info.m_bPreview = TRUE;   // no dialog, and no target of its own to take paper from
    if (!CViewPrinting::Prepare(view, info))
        return false;
    // A from-page of 0 means the printer has no range, so the view's own page range is used.
    if (printer.fromPage() > 0) {
        info.m_nFromPage = static_cast<UINT>(printer.fromPage());
        info.m_nToPage = static_cast<UINT>(printer.toPage());
    }
    CPrintDC dc;
    if (!dc.AttachPrinter(&printer, DCKind::Printer))
        return false;
    dc.SetDrawingObserver(observer);
    return CViewPrinting::Run(view, dc, info);
}

void CView::OnFilePrint() { Print(*this, FALSE); }

void CView::OnFilePrintDirect() { Print(*this, TRUE); }

// The callback holds info and the view by reference. It runs only inside dialog.DoModal, while
// both are alive.
void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!CViewPrinting::Prepare(*this, info))
        return;
    CPrintPreviewDialog dialog(
        info.m_paper, info.m_settings.orientation,
        [&](QPrinter& printer) {
            // The preview asks again whenever it lays its pages out anew.
            CPrintDC dc;
            if (!dc.AttachPrinter(&printer, DCKind::Preview))
                return;
            // Reset on every run, since the previous page loop ended with it false.
            info.m_bContinuePrinting = TRUE;
            CViewPrinting::Run(*this, dc, info);
        },
        GetParentFrame());
    dialog.DoModal();
}

void CWinApp::OnFilePrintSetup() {
    CPrintInfo info;
    CPrintDialog dialog(&info, TRUE, AfxGetMainWnd());
    // Only the target, paper and orientation are kept; copies, page range and the other settings
    // the dialog chose are not.
    if (dialog.DoModal() == IDOK)
        SetProgramPrinter({info.m_strTarget, info.m_paper, info.m_settings.orientation});
}
