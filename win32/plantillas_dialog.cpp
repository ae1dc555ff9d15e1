/*
 * Shows the template dialog and carries texts between its controls and the model. ShowModal fills
 * the combo box, labels and list through FormActivate, then serves messages in RunModal until
 * Close sets done_. A change of the combo text goes to the model, whose answer is written to the
 * labels and the list. Close asks the model whether the text will do: a refusal keeps the dialog
 * open, and after an acceptance ShowModal reads the chosen template from the model.
 */
#include "win32/plantillas_dialog.h"

#include <stdexcept>
#include <vector>

#include "desktop/layout.h"
#include "text/wide_text.h"
#include "win32/help.h"
#include "win32/modal.h"
#include "win32/widgets.h"
#include "win32/win32_run_host.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.TPlantillas";
constexpr int kCombo = 200;

}  // namespace

TPlantillas::TPlantillas(const TemplateChoice& choice, HWND owner, const bool* dismissed)
    : model_(choice), owner_(owner), dismissed_(dismissed) {
  // The client area at its place on the screen; close box only.
  const desktop::WindowLayout& layout = desktop::PlantillasLayout();
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, Scale(layout.client_width), Scale(layout.client_height)};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  // The layout must hold a position, since it is dereferenced here without a test.
  if (!Create(kClass, nullptr, true, ex_style, WideFromUtf8(layout.caption).c_str(), style,
              Scale((*layout.position)[0]), Scale((*layout.position)[1]),
              frame.right - frame.left, frame.bottom - frame.top, owner)) {
    throw std::runtime_error("No se puede crear la ventana Plantillas Horarias");
  }
  // Hides the system menu's entries for resizing; the close box stays.
  if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }

  const Controls controls =
      BuildControls(Handle(), layout, {{"BitBtnContinuar", IDOK}, {"ComboBoxPlantilla", kCombo}});
  ComboBoxPlantilla = controls.at("ComboBoxPlantilla");
  LabelNombre = controls.at("LabelNombre");
  LabelPlanFec1 = controls.at("LabelPlanFec1");
  LabelPlanFec2 = controls.at("LabelPlanFec2");
  ListBox1 = controls.at("ListBox1");
  BitBtnContinuar = controls.at("BitBtnContinuar");
}

std::string TPlantillas::ShowModal() {
  FormActivate();
  if (*dismissed_) {
    // As if the person closed it at once: the first template stands.
    model_.Close(ComboText(), true);
    return model_.PlantillaElegida();
  }
  // The focus starts on the IDOK button, so pressing Enter at once accepts the entry that
  // FormActivate selected.
  SetFocus(BitBtnContinuar);
  // done_ goes in by reference: Close runs inside this loop, through HandleMessage, and sets it to
  // end the loop.
  RunModal(Handle(), owner_, done_, [this](const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1 &&
        (message.hwnd == Handle() || IsChild(Handle(), message.hwnd))) {
      ShowHelpContext(Handle(), kMainWindowHelpContext);
      return true;
    }
    return false;
  });
  return model_.PlantillaElegida();
}

void TPlantillas::FormActivate() {
  const std::vector<std::string> entries = model_.ComboEntries();
  // With no entries from the model the combo box keeps its present content.
  if (!entries.empty()) {
    SendMessageW(ComboBoxPlantilla, CB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries) {
      SendMessageW(ComboBoxPlantilla, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(WideFromUtf8(entry).c_str()));
    }
  }
  if (SendMessageW(ComboBoxPlantilla, CB_GETCOUNT, 0, 0) > 0) {
    SendMessageW(ComboBoxPlantilla, CB_SETCURSEL, 0, 0);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the labels and the list are filled by a direct call.
  ComboBoxPlantillaChange(ComboText());
}

std::string TPlantillas::ComboText() const { return Utf8FromWide(WindowText(ComboBoxPlantilla)); }

void TPlantillas::ComboBoxPlantillaChange(const std::string& text) {
  try {
    const desktop::PlantillasModel::Shown shown = model_.ComboBoxPlantillaChange(text);
    SetLabelText(LabelNombre, WideFromUtf8(shown.label_nombre));
    SetLabelText(LabelPlanFec1, WideFromUtf8(shown.label_plan_fec1));
    SetLabelText(LabelPlanFec2, WideFromUtf8(shown.label_plan_fec2));
    // Without a list in the answer the old lines stay, while an empty list clears them.
    if (shown.list_box1) {
      SendMessageW(ListBox1, LB_RESETCONTENT, 0, 0);
      for (const std::string& line : *shown.list_box1) {
        SendMessageW(ListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(line).c_str()));
      }
    }
  } catch (const std::exception& error) {
    // Changes come in through the window procedure, and an exception must not unwind through
    // Windows code. When the model throws, the controls still show their former texts, because it
    // is asked before they are touched.
    ShowGeneralError(Handle(), error.what());
  }
}

void TPlantillas::Close() {
  // A value here is the reason for refusing the text. The person sees it and returns to the combo
  // box, and done_ stays false, so the modal loop goes on.
  if (const auto refusal = model_.Close(ComboText(), *dismissed_)) {
    ShowPlainMessage(Handle(), *refusal);
    SetFocus(ComboBoxPlantilla);
    return;
  }
  done_ = true;
}

LRESULT TPlantillas::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kCombo) {
        if (HIWORD(wparam) == CBN_EDITCHANGE) {
          ComboBoxPlantillaChange(ComboText());
        } else if (HIWORD(wparam) == CBN_SELCHANGE) {
          // The edit field takes the picked entry's text only after this notification.
          const LRESULT index = SendMessageW(ComboBoxPlantilla, CB_GETCURSEL, 0, 0);
          if (index != CB_ERR) {
            // CB_GETLBTEXT also writes a terminating null, hence one character more than the
            // reported length; the resize then cuts the string to the count copied. For "ABC" the
            // length is 3, the buffer 4 and the final size 3.
            std::wstring item(
                static_cast<std::size_t>(SendMessageW(ComboBoxPlantilla, CB_GETLBTEXTLEN, index, 0)) + 1,
                L'\0');
            item.resize(static_cast<std::size_t>(SendMessageW(
                ComboBoxPlantilla, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()))));
            ComboBoxPlantillaChange(Utf8FromWide(item));
          }
        }
        return 0;
      }
      // IsDialogMessageW turns Esc into IDCANCEL, so Esc tries to accept the text just as the
      // button does.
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
  return Default(message, wparam, lparam);
}

}  // namespace tha::win32
