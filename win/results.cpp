// Copying and saving the results list. The texts are the window's own,
// Russian in Windows-1251 as the list's lines are (this file is compiled
// with -fexec-charset=CP1251), and turned into UTF-16 where they are shown.
#include "results.h"

#include <commdlg.h>
#include <windowsx.h>

#include <string>

namespace {

const char kCopyAllText[] = "Копировать все строки";
const char kCopyLineText[] = "Копировать строку";
const char kSaveText[] = "Сохранить в файл...";
const char kSaveTitle[] = "Сохранить результаты";
const char kTextFiles[] = "Текстовые файлы (*.txt)";
const char kAllFiles[] = "Все файлы (*.*)";
const char kCopyFailed[] = "Не удалось скопировать результаты в буфер обмена.";
const char kSaveFailed[] = "Не удалось сохранить результаты в файл";
const char kDialogFailed[] = "Не удалось открыть окно выбора файла.";
const wchar_t kDefaultName[] = L"zentorik.txt";
const wchar_t kCaption[] = L"Zentorik";

enum MenuItem : UINT { kCopyAll = 1, kCopyLine, kSave };

std::wstring FromCp1251(const char* text) {
    wchar_t wide[256];
    int length = MultiByteToWideChar(1251, 0, text, -1, wide, 256);
    return length > 0 ? std::wstring(wide, static_cast<size_t>(length - 1)) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                            nullptr, nullptr);
    return bytes;
}

// The system's words for an error code, without the line end it adds.
std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

void Fail(HWND owner, const std::wstring& message) {
    MessageBoxW(owner, message.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

int Count(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

int Selected(HWND list) {
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

std::wstring Line(HWND list, int index) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

void Copy(HWND owner, const std::wstring& text) {
    // Another program can hold the clipboard open; the user is told, and
    // can copy again. (No wait and retry here: the program's only sleeps
    // are the measurements' own, under the 1 ms system timer.)
    if (!OpenClipboard(owner)) return Fail(owner, FromCp1251(kCopyFailed));

    bool copied = false;
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (EmptyClipboard()) {
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* data = GlobalLock(memory)) {
                CopyMemory(data, text.c_str(), bytes);
                GlobalUnlock(memory);
                copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            if (!copied) GlobalFree(memory);  // the clipboard owns it only once it is set
        }
    }
    CloseClipboard();
    if (!copied) Fail(owner, FromCp1251(kCopyFailed));
}

// What copying the line at `index` takes: the line itself; on an empty line,
// which ends a block, the block it ends, each line followed by CR LF. False
// where an empty line ends no block (the first line, or a second empty one).
bool LineOrBlockText(HWND list, int index, std::wstring& text) {
    text = Line(list, index);
    if (!text.empty()) return true;
    int first = index;
    while (first > 0 && !Line(list, first - 1).empty()) --first;
    if (first == index) return false;
    for (int i = first; i < index; ++i) text += Line(list, i) + L"\r\n";
    return true;
}

// The selected line (or the block an empty one ends), or every line where
// none is selected.
void CopySelectedOrAll(HWND owner, HWND list) {
    int selected = Selected(list);
    if (selected < 0) return Copy(owner, ResultsText(list));
    std::wstring text;
    if (LineOrBlockText(list, selected, text)) Copy(owner, text);
    else MessageBeep(MB_OK);  // an empty line with nothing above it to copy
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// UTF-8 with a byte order mark and CR LF line ends, as Notepad reads it on
// any code page. The file is written beside the chosen one first and put in
// its place whole, so a failed write leaves a file that was there as it was.
void Save(HWND owner, HWND list) {
    std::wstring filter = FromCp1251(kTextFiles) + L'\0' + L"*.txt" + L'\0' + FromCp1251(kAllFiles) +
                          L'\0' + L"*.*" + L'\0';
    std::wstring title = FromCp1251(kSaveTitle);
    wchar_t path[32768];
    lstrcpynW(path, kDefaultName, 32768);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = 32768;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        if (CommDlgExtendedError() != 0) Fail(owner, FromCp1251(kDialogFailed));
        return;  // cancelled
    }

    std::string bytes = "\xEF\xBB\xBF" + Utf8(ResultsText(list));
    std::wstring target = path;
    std::wstring part = target + L".part";
    DWORD error = ERROR_SUCCESS;
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
        if (!written) error = GetLastError();
        if (!CloseHandle(file) && written) {
            error = GetLastError();
            written = false;
        }
        if (written && !MoveFileExW(part.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            error = GetLastError();
        if (error != ERROR_SUCCESS) DeleteFileW(part.c_str());
    }
    if (error != ERROR_SUCCESS)
        Fail(owner, FromCp1251(kSaveFailed) + L"\n" + target + L"\n\n" + SystemMessage(error));
}

std::wstring Item(const char* text, const wchar_t* keys) {
    std::wstring item = FromCp1251(text);
    if (keys) item += std::wstring(L"\t") + keys;
    return item;
}

}  // namespace

std::wstring ResultsText(HWND list, int only) {
    if (only >= 0) return Line(list, only);
    std::wstring text;
    for (int i = 0, n = Count(list); i < n; ++i) text += Line(list, i) + L"\r\n";
    return text;
}

void ShowResultsMenu(HWND owner, HWND list, LPARAM where) {
    int count = Count(list);
    POINT pointer{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (!(pointer.x == -1 && pointer.y == -1)) {
        // A right-click on a line selects it, as a left-click would; one
        // below the last line leaves the selection as it is.
        ScreenToClient(list, &pointer);
        const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(pointer.x, pointer.y));
        if (HIWORD(hit) == 0 && static_cast<int>(LOWORD(hit)) < count)
            SendMessageW(list, LB_SETCURSEL, LOWORD(hit), 0);
    }
    int selected = Selected(list);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // Ctrl+C is named beside what it does now: the selected line, or all.
    AppendMenuW(menu, MF_STRING | (count > 0 ? 0u : MF_GRAYED), kCopyAll,
                Item(kCopyAllText, selected < 0 ? L"Ctrl+C" : nullptr).c_str());
    AppendMenuW(menu, MF_STRING | (selected >= 0 ? 0u : MF_GRAYED), kCopyLine,
                Item(kCopyLineText, selected >= 0 ? L"Ctrl+C" : nullptr).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (count > 0 ? 0u : MF_GRAYED), kSave, Item(kSaveText, L"Ctrl+S").c_str());

    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard (Shift+F10, the menu key): under the selected
        // line where it is in sight, else at the list's corner.
        RECT item{};
        RECT client{};
        GetClientRect(list, &client);
        at = POINT{0, 0};
        if (selected >= 0 && SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(selected),
                                          reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
            item.bottom > 0 && item.bottom <= client.bottom)
            at = POINT{item.left, item.bottom};
        ClientToScreen(list, &at);
    }
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    DestroyMenu(menu);

    switch (chosen) {
    case kCopyAll: Copy(owner, ResultsText(list)); break;
    case kCopyLine:
        if (selected >= 0) CopySelectedOrAll(owner, list);
        break;
    case kSave: Save(owner, list); break;
    default: break;  // dismissed
    }
}

void WidenResultsFor(HWND list, const wchar_t* line) {
    HDC dc = GetDC(list);
    if (!dc) return;
    // The list box's own font: the system font where it was given none.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    HGDIOBJ before = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    const BOOL measured = GetTextExtentPoint32W(dc, line, lstrlenW(line), &size);
    SelectObject(dc, before);
    ReleaseDC(list, dc);
    // A few pixels more: the list box draws each line a little in from its
    // edge.
    const LONG needed = size.cx + 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    if (!measured || needed <= static_cast<LONG>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0))) return;
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(needed), 0);
    // The new extent can show or hide the scroll bar, and the list box fits
    // its height to whole lines by the bars it has: it is fitted to the
    // client area again, as WM_SIZE fits it.
    RECT client{};
    GetClientRect(GetParent(list), &client);
    RECT now{};
    GetWindowRect(list, &now);
    if (now.bottom - now.top != client.bottom || now.right - now.left != client.right)
        MoveWindow(list, 0, 0, client.right, client.bottom, TRUE);
}

bool HandleResultsKey(HWND owner, HWND list, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.hwnd != owner && msg.hwnd != list)) return false;
    // Ctrl alone: Ctrl+Alt is AltGr on many layouts, and types a letter.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    // The keys' virtual codes are those of the Latin letters on every
    // layout, the Russian one too.
    if (msg.wParam != 'C' && msg.wParam != 'S') return false;
    if (Count(list) == 0) {
        MessageBeep(MB_OK);  // nothing to copy or save yet
    } else if (msg.wParam == 'C') {
        CopySelectedOrAll(owner, list);
    } else {
        Save(owner, list);
    }
    return true;
}
