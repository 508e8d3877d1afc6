/*
 * Refuses numbers the body builders cannot use and reports why, in one warning that names the
 * builder, the value and what was wanted. Both public checks do their own comparison and leave the
 * rest to CheckValue.
 */
#include "physics/build_checks.h"

#include "skel/shell_report.h"

#include <cmath>

namespace gd {

std::string DescribeVec3(const Vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void WarnBuildRefused(const char* builder, const std::string& reason)
{
    ShellReportWarning(("Physics: " + std::string(builder) + " made nothing: " + reason).c_str());
}

namespace {

bool CheckValue(const char* builder, const char* what, float value, bool usable, const char* wanted)
{
    // Infinity passes the callers' comparisons, so the finite test is what stops it; NaN already
    // fails them.
    if (usable && std::isfinite(value)) {
        return true;
    }
    WarnBuildRefused(builder, std::string(what) + " is " + std::to_string(value) + ", not a finite number " + wanted);
    return false;
}

}  // namespace

bool CheckPositive(const char* builder, const char* what, float value)
{
    return CheckValue(builder, what, value, value > 0.0f, "above 0");
}

bool CheckNotNegative(const char* builder, const char* what, float value)
{
    return CheckValue(builder, what, value, value >= 0.0f, "of at least 0");
}

}  // namespace gd
