// The folder picker on Win32: the system's file dialog (IFileOpenDialog),
// shown from a thread of its own in a single-threaded apartment, modal to
// the window `main`, while the main thread's loop keeps running. The answer
// is handed back to the main thread.
#include <objbase.h>
#include <shobjidl.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/host/facilities.h"
#include "desktop/host/page_scripts.h"
#include "desktop/host/win32/main_window.h"
#include "desktop/host/win32/text.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

struct Choice {
  bool directory = false;
  std::string title;
};

std::string hresult_text(HRESULT hr) {
  char code[16];
  snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("the file dialog failed (") + code + ")";
}

CommandReply pick(HWND owner, const Choice& choice) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  CommandReply reply{true, "null"};
  IFileOpenDialog* dialog = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
  if (SUCCEEDED(hr)) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    options |= choice.directory ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    dialog->SetTitle(win32::wide(choice.title).c_str());
    hr = dialog->Show(owner);
    if (SUCCEEDED(hr)) {
      IShellItem* item = nullptr;
      hr = dialog->GetResult(&item);
      if (SUCCEEDED(hr)) {
        PWSTR path = nullptr;
        hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
        if (SUCCEEDED(hr)) {
          reply.body = json(win32::narrow(path)).dump(-1, ' ', false, json::error_handler_t::replace);
          CoTaskMemFree(path);
        }
        item->Release();
      }
    }
    dialog->Release();
  }
  if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_CANCELLED)) reply = {false, hresult_text(hr)};
  if (SUCCEEDED(com)) CoUninitialize();
  return reply;
}

void open_dialog_command(const FacilityContext& context, const json& args, Responder respond) {
  json options =
      args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : json::object();
  Choice choice;
  choice.directory =
      options.contains("directory") && options["directory"].is_boolean() && options["directory"].get<bool>();
  choice.title = options.contains("title") && options["title"].is_string()
                     ? options["title"].get<std::string>()
                     : std::string(choice.directory ? "Select folder" : "Open file");
  HWND owner = static_cast<HWND>(context.window);
  // Owned by the reply's task on the main thread. If the window is gone
  // before the dialog ends, the reply has no page to go to and is left.
  auto* held = new Responder(std::move(respond));
  std::thread([owner, choice, held] {
    CommandReply reply = pick(owner, choice);
    win32::post_to_window(owner, [held, reply] {
      std::unique_ptr<Responder> respond(held);
      (*respond)(reply);
    });
  }).detach();
}

}  // namespace

Facility dialog_facility() { return {"dialog", dialog_page_script(), {{"open", open_dialog_command}}}; }

}  // namespace tarnix::host
