// The window's side of the two web panes: the first shows the operator's page over Bird once it
// has loaded and stays hidden for the rest of the run after a failed load; the second, the
// advertisement of the seat-change display, only hides on a failure.
#include "table/main_form.h"
#include "table/table_state.h"

void MainForm::WebBrowser1_DocumentComplete()
{
    if (g_vAdError) {
        // A pane that once failed never shows again, whatever it loads later.
        WebBrowser1->hide();
        return;
    }
    WebBrowser1->move(Bird->x() + 2, Bird->y() + 2);
    WebBrowser1->show();
    WebBrowser1->raise();
}

void MainForm::WebBrowser1_NavigateError()
{
    WebBrowser1->hide();
    g_vAdError = true;
}

void MainForm::WebBrowser1_DownloadComplete()
{
    // The page's document reaches the window: its context menu asks the window first.
    WebBrowser1->SetContextMenuHandler([this] { return M_Dom_oncontextmenu(); });
}

bool MainForm::M_Dom_oncontextmenu()
{
    return false;
}

void MainForm::WebBrowser2_NavigateError()
{
    WebBrowser2->hide();
}

void MainForm::WebBrowser2_DownloadComplete()
{
    // No event of the second page is handled: it keeps the pane's own context menu.
}
