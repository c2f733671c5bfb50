// The module's life as the host drives it through c4d_main: the actions,
// the messages, registration and its failure paths, and what is released.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "validate/checks/all_checks.h"
#include "validate/checks/run_check.h"

namespace orvane::test {
namespace {

void *Id(int64_t id) { return reinterpret_cast<void *>(static_cast<intptr_t>(id)); }

void ExpectNothingLeft(Module &module) {
  const std::vector<std::string> left = module.Shutdown();
  EXPECT_TRUE(left.empty()) << "left over: " << (left.empty() ? "" : left.front());
  EXPECT_TRUE(module.accounting().diagnostics().empty()) << module.accounting().diagnostics().front();
}

// The built module answers as the model of the contract says (the model the
// validator holds every module to), as the validator's checks of its entry
// find in this process: before a system init start calls nothing, messages
// are refused and end is harmless; then every action and actions no
// contract has (entry-answers), the messages (messages), start
// (registration), end with nothing left (release), and random orders of
// them all (action-orders).
TEST(MainEntry, AnswersEveryActionAsTheModelSays) {
  CheckOptions options;
  options.folder = BuiltPluginFolder();
  options.in_process = true; // each module unloaded as the check ends
  for (const char *id : {"entry-answers", "messages", "registration", "release", "action-orders"}) {
    SCOPED_TRACE(id);
    const auto *check = FindCheck(id);
    ASSERT_NE(nullptr, check);
    const CheckResult result = RunCheck(*check, options);
    EXPECT_EQ(CheckStatus::Passed, result.status) << result.message;
  }
}

TEST(MainEntry, RefusesAnOldHostANullPathAndNoTable) {
  {
    HostOptions old;
    old.version = ORV_MIN_HOST_VERSION - 1;
    std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder(), old);
    EXPECT_EQ(ORV_ANSWER_REFUSED, module->SystemInit());
    // A refused system init is not counted: the module stays closed.
    EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(0));
    EXPECT_EQ(ORV_ANSWER_FAILED, module->Start());
  }
  {
    std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder());
    OrvHostTable *table = const_cast<OrvHostTable *>(module->table());
    char *path = const_cast<char *>(module->path().c_str());
    EXPECT_EQ(ORV_ANSWER_REFUSED, module->Main(ORV_ACTION_SYSTEM_INIT, table, nullptr, nullptr));
    EXPECT_EQ(ORV_ANSWER_REFUSED, module->Main(ORV_ACTION_SYSTEM_INIT, nullptr, nullptr, path));
    OrvHostTable small = *table;
    small.size = static_cast<int32_t>(sizeof(OrvHostTable) - sizeof(void *));
    EXPECT_EQ(ORV_ANSWER_REFUSED, module->Main(ORV_ACTION_SYSTEM_INIT, &small, nullptr, path));
    EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(0));
  }
  HostOptions exact;
  exact.version = ORV_MIN_HOST_VERSION;
  EXPECT_EQ(ORV_ANSWER_OK, Module::Load(BuiltPluginFolder(), exact)->SystemInit());
}

TEST(MainEntry, AModuleIsDrivenByOneHostAtATime) {
  std::unique_ptr<Module> first = Module::Load(BuiltPluginFolder());
  EXPECT_THROW(Module::Load(BuiltPluginFolder()), HostError);
  first->Shutdown();
  EXPECT_NO_THROW(Module::Load(BuiltPluginFolder()));
}

TEST(MainEntry, EndIsCountedAgainstSystemInit) {
  std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder());
  EXPECT_EQ(ORV_ANSWER_OK, module->SystemInit());
  EXPECT_EQ(ORV_ANSWER_OK, module->SystemInit());
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(1));
  EXPECT_EQ(1, module->accounting().live_resources());
  EXPECT_EQ(ORV_ANSWER_OK, module->End());
  // One system init is still open: the resource and the kept path stay.
  EXPECT_EQ(1, module->accounting().live_resources());
  EXPECT_EQ(1, module->accounting().live_allocations());
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(0));
  EXPECT_EQ(ORV_ANSWER_OK, module->End());
  EXPECT_EQ(0, module->accounting().live_resources());
  EXPECT_EQ(0, module->accounting().live_allocations());
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(0));
  // And it starts afresh.
  EXPECT_EQ(ORV_ANSWER_OK, module->SystemInit());
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(1));
  EXPECT_EQ(ORV_ANSWER_OK, module->Start());
  ExpectNothingLeft(*module);
}

TEST(MainEntry, KeepsAPathOfAnyLength) {
  std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder());
  const std::string folder = "/nonexistent/" + std::string(10000, 'x');
  std::string path = folder + "/" + kLinuxModule;
  EXPECT_EQ(ORV_ANSWER_OK, module->Main(ORV_ACTION_SYSTEM_INIT, const_cast<OrvHostTable *>(module->table()),
                                        nullptr, path.data()));
  path.assign(path.size(), '?'); // the module must have its own copy
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(1));
  // The host was asked for the resource of the kept path's folder.
  const std::vector<std::string> found = module->accounting().diagnostics();
  ASSERT_EQ(1u, found.size());
  // The folder is the module's text: cut, with the file within it whole.
  EXPECT_EQ(0u, found[0].find("resource_load: " + folder.substr(0, 60) + "...(" +
                              std::to_string(folder.size()) + " bytes)/res/c4d_symbols.h"))
      << found[0];
  module->End();
  EXPECT_EQ(0, module->accounting().live_allocations());
}

TEST(Messages, AnswerAsThePluginSays) {
  std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder());
  ASSERT_EQ(1, module->SystemInit());
  int data = 0;
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(0, &data));
  EXPECT_EQ(0, module->accounting().live_resources()) << "message 0 loads nothing";
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(2));
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(-1));
  // Only the low 32 bits of the first argument are the id.
  EXPECT_EQ(ORV_ANSWER_OK, module->Main(ORV_ACTION_MESSAGE, Id(int64_t{1} << 32)));
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(1));
  EXPECT_EQ(1, module->accounting().live_resources());
  EXPECT_EQ(ORV_ANSWER_OK, module->Message(1)) << "a second message 1 answers as the first";
  EXPECT_EQ(1, module->accounting().live_resources()) << "and loads nothing";
  ExpectNothingLeft(*module);
}

TEST(Messages, AResourceThatCannotLoadIsRefusedEveryTime) {
  ScratchPlugin plugin;
  plugin.Remove("c4d_symbols.h");
  std::unique_ptr<Module> module = Module::Load(plugin.folder());
  ASSERT_EQ(1, module->SystemInit());
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(1));
  EXPECT_EQ(ORV_ANSWER_UNKNOWN, module->Message(1));
  EXPECT_EQ(1u, module->accounting().diagnostics().size()) << "the second message 1 did not ask again";
  // Start then finds no display name and registers nothing, successfully.
  EXPECT_EQ(ORV_ANSWER_OK, module->Start());
  EXPECT_TRUE(module->shaders().empty());
  EXPECT_TRUE(module->Shutdown().empty());
}

TEST(Registration, RegistersTheShaderWithItsNameAndDescription) {
  std::unique_ptr<Module> module = StartedModule();
  ASSERT_EQ(1u, module->shaders().size());
  const RegisteredShader &shader = module->shaders().front();
  EXPECT_EQ(kFresnelId, shader.id);
  EXPECT_EQ("Orvane Fresnel", shader.name);
  EXPECT_EQ(0, shader.info);
  EXPECT_EQ("Xfresnel", shader.description_name);
  ASSERT_TRUE(shader.description.has_value());
  ASSERT_EQ(2u, shader.description->parameters.size());
  EXPECT_EQ(kIorId, shader.description->parameters[0].id);
  EXPECT_EQ(ParameterType::Real, shader.description->parameters[0].type);
  EXPECT_EQ(kInvertId, shader.description->parameters[1].id);
  EXPECT_EQ(ParameterType::Bool, shader.description->parameters[1].type);
  // Every String the module made on the way was destroyed.
  EXPECT_GT(module->accounting().string_creations(), 0u);
  EXPECT_EQ(0u, module->accounting().live_strings());
  ExpectNothingLeft(*module);
}

// A second start registers the same id again: the host refuses it, records
// it and counts it as a repeat, and the start fails.
TEST(Registration, ARepeatedRegistrationIsRefusedAndCounted) {
  std::unique_ptr<Module> module = StartedModule();
  EXPECT_EQ(0u, module->repeated_registrations());
  EXPECT_EQ(ORV_ANSWER_FAILED, module->Start());
  EXPECT_EQ(1u, module->repeated_registrations());
  EXPECT_EQ(std::vector<std::string>{"register_plugin: plug-in id " + std::to_string(kFresnelId) +
                                     " is registered already"},
            module->accounting().diagnostics());
  EXPECT_EQ(1u, module->shaders().size());
  EXPECT_TRUE(module->Shutdown().empty());
}

TEST(Registration, StartBeforeTheResourceRegistersNothing) {
  std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder());
  ASSERT_EQ(1, module->SystemInit());
  EXPECT_EQ(ORV_ANSWER_OK, module->Start());
  EXPECT_TRUE(module->shaders().empty());
  EXPECT_EQ(0u, module->accounting().live_strings());
  ExpectNothingLeft(*module);
}

TEST(Registration, WithoutADisplayNameNothingIsRegistered) {
  for (const char *table : {"STRINGTABLE { IDS_FRESNEL \"\"; }\n", "STRINGTABLE { }\n"}) {
    SCOPED_TRACE(table);
    ScratchPlugin plugin;
    plugin.Write("strings_us/c4d_strings.str", table);
    std::unique_ptr<Module> module = Module::Load(plugin.folder());
    const StartupAnswers answers = module->Startup();
    EXPECT_EQ(1, answers.load_resource);
    EXPECT_EQ(1, answers.start);
    EXPECT_TRUE(module->shaders().empty());
    EXPECT_EQ(0u, module->accounting().live_strings());
    ExpectNothingLeft(*module);
  }
}

TEST(Registration, ADescriptionThatCannotBeRegisteredFailsTheStart) {
  const struct {
    const char *what;
    const char *file;
    const char *text;
    const char *diagnosis;
  } cases[] = {
      {"does not parse", "description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel;",
       "Xfresnel.res:1: expected an entry or '}', found end of file"},
      {"names an undefined symbol", "description/Xfresnel.res",
       "CONTAINER Xfresnel { NAME Xfresnel;\n REAL FRESNEL_IORR { } }",
       "Xfresnel.res:2: FRESNEL_IORR is not defined in description/Xfresnel.h"},
      {"has no labels", "strings_us/description/Xfresnel.str", nullptr, "Xfresnel.str: cannot be read"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchPlugin plugin;
    if (c.text != nullptr)
      plugin.Write(c.file, c.text);
    else
      plugin.Remove(c.file);
    std::unique_ptr<Module> module = Module::Load(plugin.folder());
    const StartupAnswers answers = module->Startup();
    EXPECT_EQ(1, answers.load_resource);
    EXPECT_EQ(0, answers.start);
    EXPECT_TRUE(module->shaders().empty());
    const std::vector<std::string> found = module->accounting().diagnostics();
    ASSERT_FALSE(found.empty());
    EXPECT_NE(std::string::npos, found[0].find(c.diagnosis)) << found[0];
    EXPECT_TRUE(module->Shutdown().empty());
  }
}

TEST(Registration, PassesTheHostsAnswerOnAsOneOrZero) {
  const struct {
    int32_t host_answer;
    int32_t start;
  } cases[] = {{1, 1}, {7, 1}, {-2, 1}, {0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.host_answer);
    HostOptions options;
    options.register_answer = c.host_answer;
    std::unique_ptr<Module> module = Module::Load(BuiltPluginFolder(), options);
    EXPECT_EQ(c.start, module->Startup().start);
    EXPECT_EQ(0u, module->accounting().live_strings());
    EXPECT_TRUE(module->Shutdown().empty());
  }
}

TEST(Unload, DisposesOfNodesTheHostStillHeld) {
  std::unique_ptr<Module> module = StartedModule();
  // A node the host never disposed of is disposed of at shutdown.
  auto node = module->NewNode(kFresnelId);
  EXPECT_TRUE(module->Shutdown().empty());
  node.reset();
  EXPECT_TRUE(module->Shutdown().empty()) << "a second shutdown is harmless";
}

TEST(Unload, ReportsWhatWasNotReleased) {
  std::unique_ptr<Module> module = StartedModule();
  // What a leaking module would do through the table.
  const OrvHostTable *table = module->table();
  OrvString *name = table->string_create(table);
  table->string_set_cstring(table, name, "kept", -1, 0);
  table->mem_alloc(table, 24, "leaky.cpp", 12);
  const std::vector<std::string> left = module->Shutdown();
  const std::vector<std::string> expected = {"24 bytes allocated at leaky.cpp:12 were not released",
                                             "string \"kept\" was not destroyed"};
  EXPECT_EQ(expected, left);
}

TEST(Unload, LoadUnloadAndLoadAgain) {
  uint32_t first = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<Module> module = StartedModule();
    const std::shared_ptr<ShaderNode> node = module->NewNode(kFresnelId);
    node->SetReal(kIorId, 1.33f);
    node->InitRender();
    const uint32_t grey = Bits(Shade(*node, {0, 0.5, 1}, {0, 0, -1}).x);
    if (round == 0) first = grey;
    EXPECT_EQ(first, grey);
    node->Dispose();
    ExpectNothingLeft(*module);
  }
}

} // namespace
} // namespace orvane::test
