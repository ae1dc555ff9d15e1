// TransHoradexAulexa: the desktop program for Windows.
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <filesystem>

#include "run/paths.h"
#include "win32/embedding.h"
#include "win32/help.h"
#include "win32/main_form.h"
#include "win32/win32_run_host.h"

// Sets up the process-wide pieces first, then lets the form live inside the try block, so that an
// exception from building or showing it ends in a message and exit code 1.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  tha::KeepFreedMemoryForReuse();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const std::filesystem::path program_directory = tha::ExecutableDirectory();
  tha::win32::SetHelpFile(program_directory, L"AULEXA.chm");

  try {
    tha::win32::TMForm form(tha::win32::Startup{
        tha::CommandLineArguments(0, nullptr),
        tha::RunContext{tha::DefaultWorkingDirectory(), program_directory, {}},
        tha::win32::EmbedKindForThisSystem()});
    // The constructor has already run the model's creation step, so a refused host handle ends
    // here, before the window is shown.
    if (form.Abandoned()) return 1;
    form.Show();
    MSG message;
    // Zero means WM_QUIT and -1 a failure; the loop ends on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // F1 is taken before dialog navigation and dispatch see it.
      if (form.PreTranslate(message)) continue;
      if (form.Handle() != nullptr && IsDialogMessageW(form.Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return 0;
  } catch (const std::exception& error) {
    tha::win32::ShowGeneralError(nullptr, error.what());
    return 1;
  }
}
