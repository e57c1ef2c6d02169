// The built-in settings, built on the start-up thread.
#include <gtest/gtest.h>

#include "desktop/host/app_context.h"
#include "desktop/host/startup.h"

namespace tarnix::host {
namespace {

// The context is built on the start-up thread from the embedded page files, and each setting is
// checked against its built-in value.
TEST(AppContext, StartupThreadBuildsTheDeskSettings) {
  AppContext context = build_context_on_startup_thread(embedded_page_files());
  EXPECT_EQ(context.identity.product_name, "Tarnix Desk");
  EXPECT_EQ(context.identity.version, "0.1.0");
  EXPECT_EQ(context.identity.identifier, "com.tarnix.app");
  EXPECT_EQ(context.identity.package_name, "orvane-desktop");
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Tarnix Desk");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.width, 1100);
  EXPECT_EQ(main.height, 700);
  EXPECT_EQ(main.min_width, 900);
  EXPECT_EQ(main.min_height, 580);
  EXPECT_TRUE(main.center);
  // The window is not resizable, though it still has a minimum size and can be maximized.
  EXPECT_FALSE(main.resizable);
  EXPECT_TRUE(main.maximizable && main.minimizable && main.closable && main.decorations);
  EXPECT_FALSE(main.fullscreen || main.maximized || main.always_on_top || main.skip_taskbar);
  EXPECT_EQ(context.icon.width, 32);
  EXPECT_EQ(context.icon.height, 32);
  // The icon is 32×32 RGBA: 32 × 32 × 4 = 4096 bytes.
  EXPECT_EQ(context.icon.rgba.size(), 4096u);
  // Comparing the data pointers shows that the context refers to the embedded page files
  // themselves, not to a copy of them.
  EXPECT_EQ(context.page_files.data(), embedded_page_files().data());
  EXPECT_EQ(context.access.window_label, "main");
  // The granted list is exactly the two open commands that AccessRules grants.
  EXPECT_EQ(context.access.granted, (std::vector<std::string>{"plugin:dialog|open", "plugin:shell|open"}));
}

}  // namespace
}  // namespace tarnix::host
