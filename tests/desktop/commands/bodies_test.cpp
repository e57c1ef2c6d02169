// Each command against a fake machine with its own configuration.
#include "tests/desktop/commands/command_fixture.h"

namespace tarnix::desktop {
namespace {

using nlohmann::json;
using platform::RegRoot;

// The success body of use_jdk when the machine-wide write fails: a JSON string, hence the outer
// quotes, instead of "null". The reply stays ok but carries text for the user, and the bytes must
// match the reply exactly.
constexpr const char* kWarning =
    "\"System environment (HKLM) could not be updated \xE2\x80\x94 run as Administrator to apply changes "
    "system-wide. User environment was updated successfully.\"";

// Each test starts from the fixture's fake machine with two JDK folders that have release files:
// jdk-17 with the fixture's default vendor and jdk-21 with Oracle Corporation. Nothing is
// configured yet, so list_versions starts as "[]".
class BodiesTest : public CommandTest {
 protected:
  void SetUp() override {
    add_jdk("C:\\Java\\jdk-17", "17.0.2");
    add_jdk("C:\\Java\\jdk-21", "21.0.1", "Oracle Corporation");
  }
  // Argument objects are read by member name, so these helpers only spell out the keys each
  // command expects: add for add_jdk, alias for the alias-only commands, path for the path-only
  // ones.
  json add(const std::string& alias, const std::string& path) {
    return json::object({{"alias", alias}, {"path", path}});
  }
  json alias(const std::string& a) { return json::object({{"alias", a}}); }
  json path(const std::string& p) { return json::object({{"path", p}}); }
  // One element of add_all_discovered's jdks, shaped like a found entry of scan_jdks. Version and
  // vendor are null because the command reads them from the folder. The flag alone decides whether
  // the record is skipped.
  json record(const std::string& p, const std::string& suggested, bool configured) {
    return json::object({{"path", p},
                         {"detected_version", nullptr},
                         {"vendor", nullptr},
                         {"suggested_alias", suggested},
                         {"already_configured", configured}});
  }
  // The aliases of the saved configuration, in list order.
  std::vector<std::string> aliases() {
    std::vector<std::string> out;
    // ok returns an empty string on an error reply, which json::parse rejects, so a failing
    // list_versions does not quietly yield an empty vector.
    for (const auto& row : json::parse(ok("list_versions"))) out.push_back(row.at("alias"));
    return out;
  }
};

TEST_F(BodiesTest, AddListRemove) {
  EXPECT_EQ(ok("list_versions"), "[]");
  // The path ends in "\\/", and the listed path below has both trailing separators removed.
  EXPECT_EQ(ok("add_jdk", add("java21", "C:\\Java\\jdk-21\\/")), "null");
  EXPECT_EQ(ok("add_jdk", add("Java17", "C:\\Java\\jdk-17")), "null");
  // Rows come sorted by alias, not in add order: Java17 was added second yet is listed first.
  // Version and vendor come from the release files the fixture wrote.
  EXPECT_EQ(ok("list_versions"),
            R"([{"alias":"Java17","path":"C:\\Java\\jdk-17","detected_version":"17.0.2","vendor":"Eclipse Adoptium",)"
            R"("is_current":false,"is_valid":true},)"
            R"({"alias":"java21","path":"C:\\Java\\jdk-21","detected_version":"21.0.1",)"
            R"("vendor":"Oracle Corporation","is_current":false,"is_valid":true}])");

  // An existing alias is refused even with a different, valid folder.
  EXPECT_EQ(err("add_jdk", add("java21", "C:\\Java\\jdk-17")), "Alias already exists: 'java21'");
  EXPECT_EQ(err("add_jdk", add("x", "C:\\nope")), "Invalid JDK path: Path does not exist: C:\\nope");
  EXPECT_EQ(err("remove_jdk", alias("java8")), "Alias not found: 'java8'");
  // An empty alias in remove is simply not found. Only add validates alias text.
  EXPECT_EQ(err("remove_jdk", alias("")), "Alias not found: ''");
  EXPECT_EQ(ok("remove_jdk", alias("Java17")), "null");
  // Removal matches the exact alias "Java17" and leaves java21 alone.
  EXPECT_EQ(aliases(), std::vector<std::string>{"java21"});

  // A folder that went away stays listed, marked invalid.
  fake.remove("C:\\Java\\jdk-21");
  // Validity is checked again at each list, so removing the folder flips is_valid without any
  // command being run.
  EXPECT_EQ(json::parse(ok("list_versions"))[0]["is_valid"], false);
}

TEST_F(BodiesTest, AddsStoreFullPathsAndRefuseWhatCannotBeSwitchedTo) {
  fake.add_jdk("C:\\odd;name");
  // Relative paths resolve against the fake working directory: "." is jdk-17, and "..\\jdk-21" is
  // C:\\Java\\jdk-21.
  fake.cwd = "C:\\Java\\jdk-17";
  EXPECT_EQ(ok("add_jdk", add("rel", ".")), "null");
  EXPECT_EQ(ok("add_discovered_jdk", json::object({{"path", "..\\jdk-21"}, {"suggestedAlias", "java21"}})),
            "\"java21\"");
  // The record's folder is already configured under java21, but its flag is false, so it is stored
  // again under the next free alias, java21-2. The trailing separator resolves to the same full
  // path.
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", json::array({record("..\\jdk-21\\", "java21", false)})}})),
            R"(["java21-2"])");
  const json rows = json::parse(ok("list_versions"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["path"], "C:\\Java\\jdk-21");  // java21
  EXPECT_EQ(rows[1]["path"], "C:\\Java\\jdk-21");  // java21-2
  EXPECT_EQ(rows[2]["path"], "C:\\Java\\jdk-17");  // rel

  // A ';' is refused the same way through add_jdk and add_discovered_jdk, with the folder echoed
  // at the end.
  const std::string semicolon = "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name";
  EXPECT_EQ(err("add_jdk", add("odd", "C:\\odd;name")), semicolon);
  EXPECT_EQ(err("add_discovered_jdk", json::object({{"path", "C:\\odd;name"}, {"suggestedAlias", "odd"}})), semicolon);
  fake.add_jdk("C:\\p%PATH%x");
  EXPECT_EQ(
      err("add_jdk", add("pct", "C:\\p%PATH%x")),
      "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: C:\\p%PATH%x");
  // add_all_discovered does not fail on a folder that an add refuses. It drops the record and
  // reports it in no alias, hence "[]".
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", json::array({record("C:\\p%PATH%x", "pct", false)})}})),
            "[]");
  const std::string nul = std::string("C:\\Java\\jdk-17") + '\0';
  fake.add_jdk(nul);  // the system reads the path up to the NUL: a JDK
  // In the message the NUL is written as the escape \x00, and its code point is named.
  const std::string control =
      "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: C:\\Java\\jdk-17\\x00";
  EXPECT_EQ(err("add_jdk", add("nul", nul)), control);
  EXPECT_EQ(err("add_discovered_jdk", json::object({{"path", nul}, {"suggestedAlias", "nul"}})), control);
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", json::array({record(nul, "nul", false)})}})), "[]");
  // Empty and all-space aliases get the same refusal.
  EXPECT_EQ(err("add_jdk", add("", "C:\\Java\\jdk-17")), "Alias must not be empty or only white space");
  EXPECT_EQ(err("add_jdk", add("  ", "C:\\Java\\jdk-17")), "Alias must not be empty or only white space");
  // The alias ends in a formatting character, and the message names its code point.
  EXPECT_EQ(err("add_jdk", add("x\xE2\x80\xAE", "C:\\Java\\jdk-17")),
            "Alias must not contain control or invisible formatting characters (it holds U+202E)");
  // None of the refused adds was saved: still the three rows from above.
  EXPECT_EQ(json::parse(ok("list_versions")).size(), 3u);
}

TEST_F(BodiesTest, UseAndCurrentAlias) {
  // With nothing chosen, the current alias is JSON null, not an error.
  EXPECT_EQ(ok("get_current_alias"), "null");
  ASSERT_EQ(ok("add_jdk", add("java17", "C:\\Java\\jdk-17")), "null");
  EXPECT_EQ(err("use_jdk", alias("java8")), "Alias not found: 'java8'");

  // Not elevated: the machine-wide part fails, which is a success with a warning.
  EXPECT_EQ(ok("use_jdk", alias("java17")), kWarning);
  // The user-level JAVA_HOME was written even though the reply carries the warning.
  EXPECT_EQ(fake.get_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME"), "C:\\Java\\jdk-17");
  EXPECT_EQ(ok("get_current_alias"), "\"java17\"");
  EXPECT_EQ(json::parse(ok("list_versions"))[0]["is_current"], true);

  // As administrator the machine-wide write succeeds too, so the reply is plain "null" without the
  // warning.
  fake.admin = true;
  EXPECT_EQ(ok("use_jdk", alias("java17")), "null");
}

TEST_F(BodiesTest, VerifyAndRefresh) {
  ASSERT_EQ(ok("add_jdk", add("java17", "C:\\Java\\jdk-17")), "null");
  // java's output sits in one field of the fake output and javac's in the other. Both come back in
  // the reply trimmed of "\n" or "\r\n", so the command takes the version text from either stream.
  fake.program_outputs[testing::FakePlatform::norm("C:\\Java\\jdk-17\\bin\\java.exe")] = {0, "", "openjdk 17.0.2\n"};
  fake.program_outputs[testing::FakePlatform::norm("C:\\Java\\jdk-17\\bin\\javac.exe")] = {0, "javac 17.0.2\r\n", ""};
  EXPECT_EQ(ok("verify_jdk", alias("java17")),
            R"({"alias":"java17","java_version_output":"openjdk 17.0.2","javac_version_output":"javac 17.0.2",)"
            R"("path_valid":true})");
  // Alias lookup is case-sensitive: "Java17" is not found while java17 exists.
  EXPECT_EQ(err("verify_jdk", alias("Java17")), "Alias not found: 'Java17'");

  // Refreshing takes what the folder says now.
  fake.add_file("C:\\Java\\jdk-17\\release", "JAVA_VERSION=\"17.0.9\"\n");
  EXPECT_EQ(ok("refresh_jdk", alias("java17")), "null");
  auto row = json::parse(ok("list_versions"))[0];
  EXPECT_EQ(row["detected_version"], "17.0.9");
  EXPECT_EQ(row["vendor"], "Unknown");
  EXPECT_EQ(err("refresh_jdk", alias("java8")), "Alias not found: 'java8'");
}

TEST_F(BodiesTest, EnvStatusShape) {
  // JAVA_HOME points at a JDK folder, so java_home_valid is true. No alias is configured for it,
  // so current_alias is null.
  fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", "C:\\Java\\jdk-21");
  const std::string text = ok("get_env_status");
  // Checked on the written text, since a parsed object sorts its keys.
  EXPECT_EQ(text.rfind(R"({"java_home":"C:\\Java\\jdk-21","java_home_valid":true,"current_alias":null,)", 0), 0u)
      << text;
  auto status = json::parse(text);
  // is_elevated is false because the fake is not set to admin by default.
  EXPECT_EQ(status["is_elevated"], false);
}

TEST_F(BodiesTest, AddDiscoveredJdkMakesTheAliasUnique) {
  ASSERT_EQ(ok("add_jdk", add("java21", "C:\\Java\\jdk-17")), "null");
  // The suffix starts at -2 and counts up. The same folder added again gets a new alias each time,
  // so adds do not dedupe by path.
  EXPECT_EQ(ok("add_discovered_jdk", json::object({{"path", "C:\\Java\\jdk-21\\"}, {"suggestedAlias", "java21"}})),
            "\"java21-2\"");
  EXPECT_EQ(ok("add_discovered_jdk", json::object({{"path", "C:\\Java\\jdk-21"}, {"suggestedAlias", "java21"}})),
            "\"java21-3\"");
  // jdk-17 is configured under another alias, but "java17" itself is free and is kept as
  // suggested.
  EXPECT_EQ(ok("add_discovered_jdk", json::object({{"path", "C:\\Java\\jdk-17"}, {"suggestedAlias", "java17"}})),
            "\"java17\"");
  auto rows = json::parse(ok("list_versions"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1]["alias"], "java21");
  EXPECT_EQ(rows[2]["alias"], "java21-2");
  EXPECT_EQ(rows[2]["path"], "C:\\Java\\jdk-21");  // trailing separator removed
  // The version comes from the folder's release file, not from the request.
  EXPECT_EQ(rows[2]["detected_version"], "21.0.1");

  fake.app_data.reset();
  // Without an app data folder there is no config location, and that is an error for the call, not
  // a dropped record.
  EXPECT_EQ(err("add_discovered_jdk", json::object({{"path", "C:\\Java\\jdk-21"}, {"suggestedAlias", "x"}})),
            "Configuration error: Cannot locate user config directory");
}

TEST_F(BodiesTest, AddAllDiscovered) {
  ASSERT_EQ(ok("add_jdk", add("java17", "C:\\Java\\jdk-17")), "null");
  json jdks = json::array({
      record("C:\\Java\\jdk-21", "java21", false),
      record("C:\\Java\\jdk-21", "java21", false),  // same suggestion: made unique
      record("C:\\Java\\jdk-17", "java17", false),  // configured path, flag false: stored anyway
      record("C:\\Other\\jdk", "other", true),      // flag true: skipped, path unknown or not
  });
  // The reply lists the stored aliases in record order. java17 is taken, so the third record
  // becomes java17-2, and the flagged fourth one is absent.
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", jdks}})), R"(["java21","java21-2","java17-2"])");
  // Listing is sorted by alias, so java17-2 comes before java21 even though it was added after it.
  EXPECT_EQ(aliases(), (std::vector<std::string>{"java17", "java17-2", "java21", "java21-2"}));
  // Versions come from the folder, not from the record.
  json sent = json::array({json::array({"C:\\Java\\jdk-21", "99", "Nobody", "fresh", false})});
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", sent}})), R"(["fresh"])");
  // Row 0 is "fresh", sorted first, and carries jdk-21's version from its release file.
  EXPECT_EQ(json::parse(ok("list_versions"))[0]["detected_version"], "21.0.1");

  // An empty list is a success with an empty reply.
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", json::array()}})), "[]");
}

TEST_F(BodiesTest, AddAllDiscoveredDropsRecordsThatCannotBeSaved) {
  fake.fail_writes.insert(testing::FakePlatform::norm(kConfigDir));
  fake.fail_writes.insert(testing::FakePlatform::norm(kConfigFile));
  json jdks = json::array({record("C:\\Java\\jdk-21", "java21", false), record("C:\\Java\\jdk-17", "java17", false)});
  // Each save fails, so each record is dropped and the reply is an ok "[]", not an error.
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", jdks}})), "[]");

  fake.app_data.reset();
  EXPECT_EQ(err("add_all_discovered", json::object({{"jdks", jdks}})),
            "Configuration error: Cannot locate user config directory");
}

TEST_F(BodiesTest, ScanAndDiagnosticsWrapTheirLists) {
  EXPECT_EQ(ok("scan_jdks"), R"({"found":[]})");
  fake.env["JAVA_HOME"] = "C:\\Java\\jdk-21";
  // The JDK is found through the JAVA_HOME variable, and its alias is suggested from version
  // 21.0.1.
  EXPECT_EQ(ok("scan_jdks"),
            R"({"found":[{"path":"C:\\Java\\jdk-21","detected_version":"21.0.1","vendor":"Oracle Corporation",)"
            R"("suggested_alias":"java21","already_configured":false}]})");
  // Found again through another form of its path, the JDK that "Add All New"
  // stored is the configured one, and is not stored twice.
  const json found = json::parse(ok("scan_jdks")).at("found");
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", found}})), R"(["java21"])");
  // The same folder is written with ".\\" and a trailing separator. It still matches the
  // configured path, so the record comes back flagged and the second add stores nothing.
  fake.env["JAVA_HOME"] = "C:\\Java\\.\\jdk-21\\";
  const json again = json::parse(ok("scan_jdks")).at("found");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["already_configured"], true);
  EXPECT_EQ(ok("add_all_discovered", json::object({{"jdks", again}})), "[]");

  const std::string report = ok("run_diagnostics");
  // The order is checked on the text because parsing sorts keys: "checks" is the first member, and
  // each check starts with "name".
  EXPECT_EQ(report.rfind(R"({"checks":[{"name":)", 0), 0u) << report;
  const json checks = json::parse(report).at("checks");
  for (const auto& check : checks) {
    // Each check has exactly four members, with suggestion among them even when there is nothing
    // to suggest.
    EXPECT_EQ(check.size(), 4u);
    EXPECT_TRUE(check.contains("suggestion"));
    const std::string status = check.at("status");
    EXPECT_TRUE(status == "Ok" || status == "Warning" || status == "Error") << status;
  }
}

TEST_F(BodiesTest, DiagnosticsWarnOfAnUnparsableConfig) {
  fake.add_file(kConfigFile, "{\"versions\": {");
  // The config file is cut off mid-object, so it cannot be parsed.
  const json first = json::parse(ok("run_diagnostics")).at("checks").at(0);
  EXPECT_EQ(first.at("name"), "Config");
  // An unreadable config is a warning, not an error, and it is the first check.
  EXPECT_EQ(first.at("status"), "Warning");
  EXPECT_EQ(first.at("message").get<std::string>().rfind("Config file could not be read (", 0), 0u) << first;
  // The suggestion names a backup path: the config file's path with ".bak" appended.
  EXPECT_NE(first.at("suggestion").get<std::string>().find(std::string(kConfigFile) + ".bak"), std::string::npos)
      << first;
}

TEST_F(BodiesTest, ConfigLocation) {
  // Both locations derive from the fake's roaming app data folder plus "tarnix".
  EXPECT_EQ(ok("get_config_path"), R"("C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json")");
  EXPECT_EQ(ok("get_config_dir"), R"("C:\\Users\\tester\\AppData\\Roaming\\tarnix")");
  fake.app_data.reset();
  EXPECT_EQ(err("get_config_path"), "Configuration error: Cannot locate user config directory");
  EXPECT_EQ(err("get_config_dir"), "Configuration error: Cannot locate user config directory");
  // Reading commands fail with the same message as the path commands once the folder cannot be
  // located.
  EXPECT_EQ(err("list_versions"), "Configuration error: Cannot locate user config directory");
  EXPECT_EQ(err("get_current_alias"), "Configuration error: Cannot locate user config directory");
}

TEST_F(BodiesTest, ImportJavaHome) {
  // No JAVA_HOME in the user environment gives null.
  EXPECT_EQ(ok("import_java_home"), "null");
  fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", "C:\\Java\\jdk-17\\");
  // The reply is a pair: the alias suggested from the folder's version, and the path exactly as
  // read, trailing separator kept.
  EXPECT_EQ(ok("import_java_home"), R"(["java17","C:\\Java\\jdk-17\\"])");
  fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", "C:\\nowhere");
  // A JAVA_HOME that is not a JDK folder also gives null rather than an error.
  EXPECT_EQ(ok("import_java_home"), "null");
  EXPECT_FALSE(fake.exists(kConfigFile));  // nothing stored
}

TEST_F(BodiesTest, ValidateAndProbe) {
  // The JRE folder has no bin\\javac.exe. The bare one has no release file, so probing must fall
  // back to running its launcher.
  fake.add_jdk("C:\\jre", std::nullopt, /*jre=*/true);
  fake.add_jdk("C:\\bare");
  fake.add_file("C:\\file.txt");
  EXPECT_EQ(ok("validate_jdk_path", path("C:\\Java\\jdk-17")), "null");
  EXPECT_EQ(err("validate_jdk_path", path("C:\\jre")),
            "Invalid JDK path: bin\\javac.exe not found in: C:\\jre (this looks like a JRE, not a full JDK)");
  EXPECT_EQ(err("validate_jdk_path", path("C:\\file.txt")), "Invalid JDK path: Path is not a directory: C:\\file.txt");

  EXPECT_EQ(ok("probe_jdk_metadata", path("C:\\Java\\jdk-21")), R"(["21.0.1","Oracle Corporation"])");
  // The bare folder's launcher gives no version to the fake, so both fields are null.
  EXPECT_EQ(ok("probe_jdk_metadata", path("C:\\bare")), "[null,null]");
  EXPECT_EQ(err("probe_jdk_metadata", path("C:\\jre")),
            "Invalid JDK path: bin\\javac.exe not found in: C:\\jre (this looks like a JRE, not a full JDK)");
  // runs counts launches: the JRE was refused before probing, and the valid jdk-21 answered from
  // its release file.
  EXPECT_TRUE(fake.runs.size() == 1u);  // only the bare JDK's launcher ran, not the JRE's

  // The rule of an add: a JDK folder that an add refuses is refused before it,
  // with the add's reason (and nothing runs).
  fake.add_jdk("C:\\odd;name");
  fake.add_jdk("C:\\p%PATH%x");
  const std::string nul = std::string("C:\\Java\\jdk-17") + '\0';
  fake.add_jdk(nul);  // the system reads the path up to the NUL: a JDK
  // For each refused folder, validation and probing give exactly add_jdk's refusal text.
  for (const std::string& folder : {std::string("C:\\odd;name"), std::string("C:\\p%PATH%x"), nul}) {
    const std::string refusal = err("add_jdk", add("java", folder));
    EXPECT_EQ(err("validate_jdk_path", path(folder)), refusal);
    EXPECT_EQ(err("probe_jdk_metadata", path(folder)), refusal);
  }
  EXPECT_EQ(
      err("validate_jdk_path", path("C:\\p%PATH%x")),
      "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: C:\\p%PATH%x");
  // Still one launch: the refusals ran no launcher.
  EXPECT_TRUE(fake.runs.size() == 1u);
}

TEST_F(BodiesTest, SuggestedAlias) {
  ASSERT_EQ(ok("add_jdk", add("java21", "C:\\Java\\jdk-21")), "null");
  // An explicit version overrides the folder name, and the legacy "1.8.0_392" yields java8. A null
  // version counts as missing. A folder name without a number gives plain "java". The suggestion
  // is not made unique even though java21 is configured.
  const std::pair<json, const char*> cases[] = {
      {json::object({{"path", "C:\\Java\\jdk-21.0.2"}}), "\"java21\""},
      {json::object({{"path", "C:\\Java\\jdk-21.0.2"}, {"version", nullptr}}), "\"java21\""},
      {json::object({{"path", "C:\\Java\\jdk-21.0.2"}, {"version", "1.8.0_392"}}), "\"java8\""},
      {json::object({{"path", "C:\\Java\\zulu"}}), "\"java\""},
  };
  for (const auto& [args, reply] : cases) EXPECT_EQ(ok("get_suggested_alias", args), reply) << args.dump();
}

}  // namespace
}  // namespace tarnix::desktop
