/*
 * Pairs each default name that the configuration contains with its number, sorts the pairs stably
 * and strips the numbers off again.
 */
#include "shell/SAADSort.h"

#include <algorithm>
#include <utility>

std::vector<std::string> SAADSort::order(const std::vector<std::string>& defaultList, const PlistValue& configuration) {
    if (!configuration.isDictionary() || configuration.count() == 0) return defaultList;
    std::vector<std::pair<std::string, double>> pairs;
    // With {"meishu": 2, "baidu": 1} only those two remain, baidu first.
    for (const auto& name : defaultList)
        if (configuration.contains(name)) pairs.emplace_back(name, configuration[name].doubleValue());
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::string> names;
    for (auto& [name, level] : pairs) names.push_back(std::move(name));
    return names;
}
