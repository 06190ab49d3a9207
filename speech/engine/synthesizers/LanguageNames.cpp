/*
 * Gives a Chinese display name for an espeak-ng voice. The last part of the voice's identifier, in
 * lower case, is looked up in a fixed table; a voice not found there gets its espeak-ng name,
 * tidied for display.
 */
#include "LanguageNames.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Vexlora::Engine {

namespace {

// Built on the first call and kept for the life of the process. Keys must be lower case, since the
// lookup lowers the identifier first: an entry under "en-US" would not be found.
const std::map<std::string, std::string, std::less<>>& table() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"af", "南非荷兰语"}, {"am", "阿姆哈拉语"}, {"ar", "阿拉伯语"}, {"as", "阿萨姆语"},
      {"az", "阿塞拜疆语"}, {"ba", "巴什基尔语"}, {"be", "白俄罗斯语"}, {"bg", "保加利亚语"},
      {"bn", "孟加拉语"}, {"bs", "波斯尼亚语"}, {"ca", "加泰罗尼亚语"}, {"cs", "捷克语"},
      {"cy", "威尔士语"}, {"da", "丹麦语"}, {"de", "德语"}, {"el", "希腊语"},
      {"en", "英语（英国）"}, {"en-us", "英语（美国）"}, {"en-029", "英语（加勒比）"},
      {"en-gb-scotland", "英语（苏格兰）"}, {"en-gb-x-gbclan", "英语（兰开斯特）"},
      {"en-gb-x-gbcwmd", "英语（西米德兰兹）"}, {"en-gb-x-rp", "英语（英国标准发音）"},
      {"en-us-nyc", "英语（美国纽约）"}, {"eo", "世界语"}, {"es", "西班牙语（西班牙）"},
      {"es-419", "西班牙语（拉丁美洲）"}, {"et", "爱沙尼亚语"}, {"eu", "巴斯克语"}, {"fa", "波斯语"},
      {"fa-latn", "波斯语（拉丁字母）"}, {"fi", "芬兰语"}, {"fr", "法语（法国）"},
      {"fr-be", "法语（比利时）"}, {"fr-ch", "法语（瑞士）"}, {"ga", "爱尔兰语"}, {"gd", "苏格兰盖尔语"},
      {"grc", "古希腊语"}, {"gu", "古吉拉特语"}, {"haw", "夏威夷语"}, {"he", "希伯来语"},
      {"hi", "印地语"}, {"hr", "克罗地亚语"}, {"ht", "海地克里奥尔语"}, {"hu", "匈牙利语"},
      {"hy", "亚美尼亚语（东部）"}, {"hyw", "亚美尼亚语（西部）"}, {"ia", "国际语"},
      {"id", "印度尼西亚语"}, {"is", "冰岛语"}, {"it", "意大利语"}, {"ja", "日语"},
      {"ka", "格鲁吉亚语"}, {"kk", "哈萨克语"}, {"kl", "格陵兰语"}, {"kn", "卡纳达语"},
      {"ko", "韩语"}, {"ku", "库尔德语"}, {"ky", "吉尔吉斯语"}, {"la", "拉丁语"},
      {"lb", "卢森堡语"}, {"lt", "立陶宛语"}, {"lv", "拉脱维亚语"}, {"mi", "毛利语"},
      {"mk", "马其顿语"}, {"ml", "马拉雅拉姆语"}, {"mr", "马拉地语"}, {"ms", "马来语"},
      {"mt", "马耳他语"}, {"my", "缅甸语"}, {"nb", "挪威语（书面）"}, {"ne", "尼泊尔语"},
      {"nl", "荷兰语"}, {"om", "奥罗莫语"}, {"or", "奥里亚语"}, {"pa", "旁遮普语"},
      {"pl", "波兰语"}, {"pt", "葡萄牙语（葡萄牙）"}, {"pt-br", "葡萄牙语（巴西）"},
      {"qu", "克丘亚语"}, {"ro", "罗马尼亚语"}, {"ru", "俄语"}, {"ru-lv", "俄语（拉脱维亚）"},
      {"sd", "信德语"}, {"si", "僧伽罗语"}, {"sk", "斯洛伐克语"}, {"sl", "斯洛文尼亚语"},
      {"sq", "阿尔巴尼亚语"}, {"sr", "塞尔维亚语"}, {"sv", "瑞典语"}, {"sw", "斯瓦希里语"},
      {"ta", "泰米尔语"}, {"te", "泰卢固语"}, {"th", "泰语"}, {"tk", "土库曼语"},
      {"tn", "茨瓦纳语"}, {"tr", "土耳其语"}, {"tt", "鞑靼语"}, {"ug", "维吾尔语"},
      {"uk", "乌克兰语"}, {"ur", "乌尔都语"}, {"uz", "乌兹别克语"}, {"vi", "越南语（北部）"},
      {"vi-vn-x-central", "越南语（中部）"}, {"vi-vn-x-south", "越南语（南部）"}, {"yue", "粤语"},
      // Constructed, regional and minority languages espeak-ng also ships.
      {"an", "阿拉贡语"}, {"bpy", "比什努普莱利亚-曼尼普尔语"}, {"chr", "切罗基语"},
      {"cv", "楚瓦什语"}, {"gn", "瓜拉尼语"}, {"io", "伊多语"},
      {"jbo", "逻辑语"}, {"kok", "孔卡尼语"}, {"lfn", "新共同语"}, {"ltg", "拉特加莱语"},
      {"nci", "古典纳瓦特尔语"}, {"nog", "诺盖语"}, {"pap", "帕皮阿门托语"}, {"piqd", "克林贡语"},
      {"py", "皮亚什语（人造语）"}, {"qdb", "贝尔特语"}, {"quc", "基切语"}, {"qya", "昆雅语"},
      {"shn", "掸语"}, {"sjn", "辛达林语"}, {"smj", "律勒萨米语"},
  };
  return names;
}

}  // namespace

// "gmw/en-US" becomes "en-US", then "en-us", and yields 英语（美国）. An identifier without a slash is
// used whole.
std::string chineseLanguageName(std::string_view identifier, std::string_view espeakName) {
  const std::size_t slash = identifier.rfind('/');
  std::string key(slash == std::string_view::npos ? identifier : identifier.substr(slash + 1));
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold for non-ASCII bytes.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  if (const auto it = table().find(key); it != table().end()) return it->second;
  std::string fallback(espeakName);
  // Underscores become spaces before the trimming below, so trailing underscores go too:
  // "Some_Name_" ends as "Some Name". An empty name, or one of underscores only, gives an empty
  // string.
  std::replace(fallback.begin(), fallback.end(), '_', ' ');
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  return fallback;
}

}  // namespace Vexlora::Engine
