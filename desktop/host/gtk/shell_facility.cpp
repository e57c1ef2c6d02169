// The opener on GTK: a path or an address within the opener's scope goes to
// the default handler that GIO chooses for it (never a shell), and the answer
// comes back when the handler has been started.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "core/platform/posix/posix_platform.h"
#include "desktop/host/facilities.h"
#include "desktop/host/opener_scope.h"
#include "desktop/host/page_scripts.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

struct Launch {
  Responder respond;
  std::string target;
};

// Where a link leads when its end is a folder: that folder's path, every
// link in it resolved (realpath); none when the end is anything else.
std::optional<std::string> folder_behind_link(const std::string& link) {
  std::unique_ptr<char, decltype(&std::free)> end(::realpath(link.c_str(), nullptr), &std::free);
  if (!end) return std::nullopt;  // dangling, a loop
  struct stat st {};
  if (::lstat(end.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(end.get());
}

// What a path names, its last component not followed (lstat); a link is
// followed only to learn whether its end is a folder.
std::optional<PathFacts> look_at(std::string_view path) {
  const std::string system_path = platform::posix_path(path);
  struct stat st {};
  if (::lstat(system_path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) {
    if (auto folder = folder_behind_link(system_path)) return PathFacts{PathKind::FolderLink, false, *folder};
    return PathFacts{PathKind::Link};
  }
  if (S_ISDIR(st.st_mode)) return PathFacts{PathKind::Folder};
  if (S_ISREG(st.st_mode)) return PathFacts{PathKind::File, (st.st_mode & 0111) != 0};
  return PathFacts{PathKind::Other};
}

void launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    launch->respond({true, "null"});
  } else {
    launch->respond({false, "Could not open " + launch->target + ": " + (error ? error->message : "unknown error")});
  }
  if (error) g_error_free(error);
}

void open_link_command(const FacilityContext& context, const json& args, Responder respond) {
  auto request = read_open_request(args, look_at);
  if (!request) {
    respond({false, request.error()});
    return;
  }
  const std::string& target = request->target;
  std::string uri = request->opened;
  if (request->kind != OpenerTarget::Address) {
    // The path as this machine's files take it: a drive path names a folder
    // below the current one.
    GFile* file = g_file_new_for_path(platform::posix_path(request->opened).c_str());
    char* file_uri = g_file_get_uri(file);
    uri = file_uri;
    g_free(file_uri);
    g_object_unref(file);
  }
  GdkAppLaunchContext* launch_context =
      gdk_display_get_app_launch_context(gtk_widget_get_display(static_cast<GtkWidget*>(context.window)));
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(launch_context), nullptr, launched,
                                          new Launch{std::move(respond), target});
  g_object_unref(launch_context);
}

}  // namespace

Facility shell_facility() { return {"shell", link_page_script(), {{"open", open_link_command}}}; }

}  // namespace tarnix::host
