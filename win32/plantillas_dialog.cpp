#include "win32/plantillas_dialog.h"

#include <stdexcept>
#include <vector>

#include "import/template_choice.h"
#include "text/text_encoding.h"
#include "text/wide_text.h"
#include "win32/help.h"
#include "win32/modal.h"
#include "win32/widgets.h"
#include "win32/win32_run_host.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.TPlantillas";
constexpr int kCombo = 200;
constexpr COLORREF kMaroon = RGB(0x80, 0x00, 0x00);
constexpr COLORREF kYellow = RGB(0xFF, 0xFF, 0x00);

std::wstring FromCp1252(const std::string& text) { return WideFromUtf8(Cp1252ToUtf8(text)); }

}  // namespace

TPlantillas::TPlantillas(const TemplateChoice& choice, HWND owner, const bool* dismissed)
    : choice_(choice), owner_(owner), dismissed_(dismissed) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    window_class.lpszClassName = kClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;

  // The controls' client area of 370 by 200 (378 by 227 outside with the classic frame), at
  // the screen position 368, 228; close box only.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, Scale(370), Scale(200)};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  window_ = CreateWindowExW(ex_style, kClass, L"Plantillas Horarias", style, Scale(368),
                            Scale(228), frame.right - frame.left, frame.bottom - frame.top, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("No se puede crear la ventana Plantillas Horarias");
  // Hides the system menu's entries for resizing; the close box stays.
  if (HMENU menu = GetSystemMenu(window_, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }

  // Sky blue through white to the classic scheme's inactive-caption text colour.
  Draw3D4 = CreateGradientPanel(window_, RGB(0xA6, 0xCA, 0xF0), RGB(0xFF, 0xFF, 0xFF),
                                RGB(0xD4, 0xD0, 0xC8), 0, 0, 370, 200);
  // Created in the tab order: the button, the combo, the list.
  BitBtnContinuar = CreateButton(Draw3D4, IDOK, L"Continuar", 255, 165, 89, 25, DialogFont(true),
                                 true);
  AddCheckMark(BitBtnContinuar);
  // Editable, without completion; its height includes the dropped-down list.
  ComboBoxPlantilla = CreateWindowExW(
      0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
      Scale(8), Scale(49), Scale(81), Scale(21 + 160), Draw3D4,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCombo)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(ComboBoxPlantilla, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(true)), FALSE);
  COMBOBOXINFO combo_parts{};
  combo_parts.cbSize = sizeof(combo_parts);
  if (GetComboBoxInfo(ComboBoxPlantilla, &combo_parts)) {
    SetControlBackground(combo_parts.hwndItem, kYellow);
    SetControlBackground(combo_parts.hwndList, kYellow);
  }
  ListBox1 = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                             Scale(152), Scale(47), Scale(193), Scale(114), Draw3D4, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  SendMessageW(ListBox1, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);

  LabelPlantillas = CreateLabel(
      Draw3D4, L"Seleccione la Plantilla Horaria que quiere aplicar a su Horario en Horadex.", 16,
      2, 321, 33, Font(L"Arial", 10, true), RGB(0, 0, 0), true);
  const HFONT maroon_font = Font(L"Arial", 12, true);
  LabelNombre = CreateLabel(Draw3D4, L"-", 9, 76, 120, 23, maroon_font, kMaroon, false);
  LabelPlanFec1 = CreateLabel(Draw3D4, L"-", 9, 106, 120, 23, maroon_font, kMaroon, false);
  LabelPlanFec2 = CreateLabel(Draw3D4, L"-", 9, 138, 120, 23, maroon_font, kMaroon, false);
  Label1 = CreateLabel(Draw3D4, L"HORAS", 215, 30, 67, 18, maroon_font, kMaroon, false);
}

TPlantillas::~TPlantillas() {
  if (window_ != nullptr) DestroyWindow(window_);
}

std::string TPlantillas::ShowModal() {
  FormActivate();
  if (*dismissed_) {
    // As if the person closed it at once: the first template stands.
    return TemplateChoice::Result(ComboText());
  }
  SetFocus(BitBtnContinuar);
  RunModal(window_, owner_, done_, [this](const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1 &&
        (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
      ShowHelpContext(window_, kMainWindowHelpContext);
      return true;
    }
    return false;
  });
  return plantilla_elegida_;
}

void TPlantillas::FormActivate() {
  if (!choice_.Codes().empty()) {
    SendMessageW(ComboBoxPlantilla, CB_RESETCONTENT, 0, 0);
    for (const std::string& code : choice_.Codes()) {
      SendMessageW(ComboBoxPlantilla, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(FromCp1252(code).c_str()));
    }
  }
  if (SendMessageW(ComboBoxPlantilla, CB_GETCOUNT, 0, 0) > 0) {
    SendMessageW(ComboBoxPlantilla, CB_SETCURSEL, 0, 0);
  }
  ComboBoxPlantillaChange(ComboText());
}

std::string TPlantillas::ComboText() const {
  return Utf8ToCp1252(Utf8FromWide(WindowText(ComboBoxPlantilla)));
}

void TPlantillas::ComboBoxPlantillaChange(const std::string& text) {
  try {
    const TemplateChoice::Labels labels = choice_.LabelsFor(text);
    SetLabelText(LabelNombre, FromCp1252(labels.name));
    SetLabelText(LabelPlanFec1, FromCp1252(labels.start));
    SetLabelText(LabelPlanFec2, FromCp1252(labels.end));
    if (const auto slot_texts = choice_.SlotsFor(text)) {
      SendMessageW(ListBox1, LB_RESETCONTENT, 0, 0);
      for (const std::string& slot : *slot_texts) {
        SendMessageW(ListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromCp1252(slot).c_str()));
      }
    }
  } catch (const std::exception& error) {
    ShowGeneralError(window_, error.what());
  }
}

void TPlantillas::Close() {
  const std::string text = ComboText();
  if (!*dismissed_ && !choice_.Offers(text)) {
    // The dialog stays open for a code the file has.
    ShowPlainMessage(window_, choice_.RefusalText(text));
    SetFocus(ComboBoxPlantilla);
    return;
  }
  plantilla_elegida_ = TemplateChoice::Result(text);
  done_ = true;
}

LRESULT CALLBACK TPlantillas::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* dialog = reinterpret_cast<TPlantillas*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (dialog == nullptr || dialog->window_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return dialog->Handle(message, wparam, lparam);
}

LRESULT TPlantillas::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kCombo) {
        if (HIWORD(wparam) == CBN_EDITCHANGE) {
          ComboBoxPlantillaChange(ComboText());
        } else if (HIWORD(wparam) == CBN_SELCHANGE) {
          // The edit field takes the picked entry's text only after this notification.
          const LRESULT index = SendMessageW(ComboBoxPlantilla, CB_GETCURSEL, 0, 0);
          if (index != CB_ERR) {
            std::wstring item(
                static_cast<std::size_t>(SendMessageW(ComboBoxPlantilla, CB_GETLBTEXTLEN, index, 0)) + 1,
                L'\0');
            item.resize(static_cast<std::size_t>(SendMessageW(
                ComboBoxPlantilla, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()))));
            ComboBoxPlantillaChange(Utf8ToCp1252(Utf8FromWide(item)));
          }
        }
        return 0;
      }
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        Close();
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace tha::win32
