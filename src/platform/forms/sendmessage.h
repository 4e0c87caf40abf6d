#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {

// The list and combo box messages, handled by a small dispatcher onto the controls' own items and
// selection (list boxes are ListControl, combo boxes QComboBox). Searches ignore letter case,
// start with the item after the index in wParam (-1: from the first item), run to the end and
// go on from the top up to and including that index.
constexpr quint32 CB_GETCOUNT = 0x0146;
constexpr quint32 CB_GETCURSEL = 0x0147;
constexpr quint32 CB_FINDSTRING = 0x014C;
constexpr quint32 CB_SELECTSTRING = 0x014D;
constexpr quint32 CB_SETCURSEL = 0x014E;
constexpr quint32 CB_FINDSTRINGEXACT = 0x0158;

constexpr quint32 LB_SETSEL = 0x0185;
constexpr quint32 LB_SETCURSEL = 0x0186;
constexpr quint32 LB_GETSEL = 0x0187;
constexpr quint32 LB_GETCURSEL = 0x0188;
constexpr quint32 LB_GETCOUNT = 0x018B;
constexpr quint32 LB_SELECTSTRING = 0x018C;
constexpr quint32 LB_FINDSTRING = 0x018F;
constexpr quint32 LB_GETSELCOUNT = 0x0190;
constexpr quint32 LB_GETSELITEMS = 0x0191;
constexpr quint32 LB_FINDSTRINGEXACT = 0x01A2;

constexpr qint32 LB_ERR = -1;
constexpr qint32 CB_ERR = -1;

// Messages with numbers in both parameters. A window that is not a list or combo box, or a
// message the dispatcher does not know, gives 0, as an unhandled message does.
//
// LB_SETSEL (wParam nonzero to select, 0 to deselect; lParam the item, -1 for all) and
// LB_GETSELCOUNT work on multi-selection lists only, LB_SETCURSEL on single-selection ones;
// otherwise they give LB_ERR. Choosing an item through a message raises no Click.
qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, qint32 lParam = 0);

// The search messages, with the text in lParam: LB_FINDSTRING and CB_FINDSTRING (the item's text
// begins with it), LB_FINDSTRINGEXACT and CB_FINDSTRINGEXACT (it is the whole text),
// LB_SELECTSTRING and CB_SELECTSTRING (a prefix search that also selects the item found). The
// result is the item's index or LB_ERR; an unsuccessful search changes nothing.
qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, const QString &lParam);

// LB_GETSELITEMS: fills *lParam with the selected items' indexes in ascending order, at most
// wParam of them, and returns how many it gave; LB_ERR for a single-selection list.
qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, QList<qint32> *lParam);

} // namespace platform
