/*
 * Implements the dialog facility's open command on GTK. It builds a native file or folder chooser
 * from the optional args.options, shows it modal to the window and returns at once. The response
 * signal later answers through the Responder with the chosen path as a JSON string, or null.
 */
#include <gtk/gtk.h>

#include "desktop/host/facilities.h"
#include "desktop/host/page_scripts.h"

#include <nlohmann/json.hpp>

namespace tarnix::host {
namespace {

using nlohmann::json;

struct Chooser {
  Responder respond;
};

void chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  // This takes back ownership of the Chooser allocated at connect time, so it is freed after this
  // one response.
  std::unique_ptr<Chooser> chooser(static_cast<Chooser*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    chooser->respond(
        name ? CommandReply{true, json(std::string(name)).dump(-1, ' ', false, json::error_handler_t::replace)}
             : CommandReply{true, "null"});
    g_free(name);
  } else {
    chooser->respond({true, "null"});
  }
  g_object_unref(dialog);
}

void open_dialog_command(const FacilityContext& context, const json& args, Responder respond) {
  // Missing or wrongly typed options fall back: options that are not an object count as empty,
  // directory defaults to false, and the title follows the mode.
  json options =
      args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : json::object();
  bool directory =
      options.contains("directory") && options["directory"].is_boolean() && options["directory"].get<bool>();
  std::string title = options.contains("title") && options["title"].is_string()
                          ? options["title"].get<std::string>()
                          : std::string(directory ? "Select folder" : "Open file");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), static_cast<GtkWindow*>(context.window),
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Select", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (options.contains("defaultPath") && options["defaultPath"].is_string()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), options["defaultPath"].get<std::string>().c_str());
  }
  // The Chooser is heap-owned until chosen runs and reclaims it.
  g_signal_connect(dialog, "response", G_CALLBACK(chosen), new Chooser{std::move(respond)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

Facility dialog_facility() { return {"dialog", dialog_page_script(), {{"open", open_dialog_command}}}; }

}  // namespace tarnix::host
