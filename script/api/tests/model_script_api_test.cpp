/*
 * Checks that a script can preload a model file through the model manager. The fixture joins the
 * model tests' served folder to a Lua host with the game's scripts, then hands the manager to
 * those scripts. A test writes a model file first, calls AddModel from Lua and counts the
 * manager's sets from C++.
 */
#include "base/config_calls.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_fixture.h"
#include "script/api/script_api.h"
#include "script/config_script_calls.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

// The game's scripts in a run folder of their own, with the model files in the engine's served folder.
class ModelScriptApi : public ModelTest {
protected:
    void SetUp() override
    {
        // Kept and put back around the base SetUp, so the script copy and Init run from the folder
        // in force here.
        const std::filesystem::path runFolder = std::filesystem::current_path();
        ModelTest::SetUp();
        std::filesystem::current_path(runFolder);
        m_folder.CopyGameScripts();
        FillConfigScriptCalls(m_calls);
        SetConfigCalls(&m_calls);
        GetScripting().SetRegistration(&RegisterScriptClasses);
        ASSERT_TRUE(GetScripting().Init());
        CallScriptFunction("SetModelMananger", &GetModelManager());
    }

    // The host was given the address of m_calls, a member, so the pointer is withdrawn before the
    // fixture goes.
    void TearDown() override
    {
        SetConfigCalls(nullptr);
        ModelTest::TearDown();
    }

    ScriptTestFolder m_folder;
    SConfigCalls m_calls = DefaultConfigCalls();
};

TEST_F(ModelScriptApi, ScriptsPreloadModelFilesAndReceiveNothing)
{
    const std::vector<std::uint8_t> bytes = test_models::ModelFileBytes({test_models::SPart{}});
    m_served.Write("tank.dff", bytes);
    // select('#', ...) counts returned values, so "0" means nothing at all, where a returned nil
    // would count as 1.
    EXPECT_EQ(EvaluateLua("", "select('#', gModels:AddModel('tank.dff'))"), "0");
    EXPECT_EQ(GetModelManager().GetSetCount(), 1u);
    // Adding the same name again must leave the count at one set.
    RunLua("gModels:AddModel('tank.dff')");
    EXPECT_EQ(GetModelManager().GetSetCount(), 1u);
}

}  // namespace
}  // namespace gd
