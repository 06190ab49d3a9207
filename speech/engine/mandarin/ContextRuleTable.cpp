// The context rules of the Mandarin reading (format: ContextRules.h). Each
// character's rules are tried in order; a character standing alone that no
// rule matches keeps its most frequent reading, or the one its last rule
// gives without conditions.
#include "ContextRules.h"

namespace Vexlora::Engine {

// Supplies the rules that ContextRules::builtIn parses on first use, one to a line. The rules of a
// character form one ordered list but serve two cases: those with w=, c- or c+ are tried only
// within words of two or more characters, the others only on a character standing alone. So the
// bare fallback 长 chang2 does not hide the c- rule below it. Within each case the first match
// wins, and exceptions must therefore stand above the broader rules they narrow. An @ line gives a
// whole word its reading and keeps the character rules off it.
const char kContextRules[] = R"(
# 得: dé before 了 and an object, děi (must) after a subject and before what is to be done, else de.
得 de5 w=乐得 n=合|合不拢嘴|合不拢|直|不行|不得了|手舞足蹈|跳|跳起来|大笑|哈哈大笑|眼泪|说不出话|嘴
得 de5 n=了 n2=$|吗|呢|吧|啊|么|没有
得 de2 n=了 pt=r|n|t|vn|nr|ns|m
得 de2 n=了 nt2=m|n|r|v !pt=v|d
得 de2 w=不得不|*不得不|不得不*
得 de5 w=*得*
得 dei3 n=治|治疗|医治|看医生|静养|开刀|动手术
得 de2 n=过 nt2=m|n|nr|vn
得 de2 n=到|奖|分|手|病|票|罪|益|意|逞|知|胜|宠|势|失|道|救|令
得 dei3 w=可得 pt=r nt=v|a|ad|d|l
得 dei3 p=可 pt2=r|n|nr !n=了|到|知|出|益|失
得 dei3 p=^ nt=v|d|p|a|r
得 dei3 pt=r nt=v|d|p|ad|i|l !n=过|着|了|意|失
得 dei3 pt=r|d|c|nr|t|n n*=走去来回做写吃睡买交早赶先再多好快尽马跟把给找问说请等准看上学想做留加考戴穿用带拿换付 !n=很|太|更|真|好|非常|特别|不得了 !p=气|病|疼|痛|饿|冻|热|冷|累|困|急|乐|哭|笑|吓|忙|恨|怕|羞|臊|醉|烦|闷
得 dei3 pt=r|d|c|nr|t|n n=重新|马上|赶紧|立刻|尽快|先|再|好好 !p=气|病|疼|痛|饿|冻|热|冷|累|困|急|乐|哭|笑|吓|忙|恨|怕
得 dei3 p=总|就|还|也|都|可|又|必须|非|总得|那|这|咱 nt=v|d|p|ad|i|l
得 dei3 pt=r n=在|从|跟|和|给|把|向|往|让|替
得 de5

# 地: de after a manner word (认真地, 慢慢地), dì for the ground, places, land.
地 di4 p=两|三|四|五|六|七|八|九|十|几|百|千 !n=说|走|看|笑|跑|想
地 di4 p=的|这|那|此|一|外|各|当|该|遍|满|就|落|倒|扫|种|下|上|到|在|入|于|本|原|草|空|平|高|低|实|耕|土|天|大|陆|内|异|两|各|盆|营|基|坟|墓|沙|田|荒|山|湿|圣|宝|福|洼|领|属|租|翻|犁|拖
地 di4 p=里|亩|顷|公顷|垧 pt2=m
地 di4 p*=里亩顷垧 pt=m|q
地 de5 pt=a|b|d|z|i|l|ad|an|v|m|q
地 de5 p*=地
地 de5 ps=AA|AABB|ABB|ABAB|AABC
地 de5 pt=nz|ns ps=ABCD
地 de5 w=* t=z
地 de5 pt=n ps=ABCD nt=v
地 de5 p=小心|耐心|细心|专心|用心|精心|悉心|虚心|诚心|热心|开心|伤心|放心|安心|轻声|低声|大声 nt=v
地 di4

# 长: zhǎng for growing and for heads (校长), cháng for length.
长 chang2 p=太|很|真|好|多|这么|那么|特别|比较|更|最|不|较|过|挺|够|非常|有点|越来越|那样|这样|又|很长
长 zhang3 n*=出 !p=太|很|真|好|多|这么|那么|特别|比较|更|最|不|较|过|挺|够|非常|有点
长 zhang3 pt=r n=这么|那么|这|那 n2=大|高
长 zhang3 n=得|在|大|高|成|出|胖|满|着|了|起来|起|个子|个儿|辈|相|势|进|肉|胡子|头发|叶子|芽|牙|歪|全|齐|肥|壮|开
长 zhang3 p=生|成|助|滋|增|年|见|家|班|队|组|部|局|处|科|校|市|省|县|州|镇|村|厂|院|所|行|会|社
长 zhang3 pw=比 nw=岁|辈|届|级|一岁|两岁|三岁|几岁|好几岁|一辈|一届|一级
长 chang2
长 zhang3 c-=处科局部厅校院站班组队团连营排师军首市省县镇乡村区社会署船机州酋族兄学事 !w=*长久|*长期|*长远|*长达|会长期

# 还: huán with what is given back, hái (still, also) elsewhere.
还 huan2 n=给|钱|书|债|款|贷款|清|上|回|回来|回去|本|账|手|得起|不起|不上|不清|不完|完|了|给我|给你|给他|车|房贷|欠款|借款|利息|信用卡|人情|原|乡|魂|俗|价|击|嘴|债务|银行|账单
还 huan2 p=归|偿|退|交|送|奉|返|讨|按时|按期|及时|如期|尽快|准时|无力|借钱|没钱|要|没|没有|会|得|该|不|已经|早已|赶紧|马上|去|来|借|欠|催|逼|记得|别忘了|忘了|忘记 n=我|你|他|她|我们|你们|他们|它|钱|书|债|款|了
还 huan2 n=我|你|他|她|我们|你们|他们|人家|它 nt2=n|m
还 huan2 p=按时|按期|及时|如期|尽快|准时|没|不|要|得|该|去|来|借了|借的|记得|别忘了|忘了|忘记|记着|一定|必须|马上|赶紧|早点|早日|会 n=$
还 huan2 p=还价|还钱|还债|还款|还书|借钱|借款|欠钱|欠债|贷款 n=得
还 huan2 p=必|代|偿|怎么|怎样|如何|拿什么|咋|全部|全都 n=$
还 huan2 n=不 n2=清|起|完|上
还 huan2 p=^ n=的 n2=时候|时|人
还 huan2 n=我|你|他|她|我们|你们|他们|人家|它 n2=$|吧|了|呢|啊|的|啦
还 hai2
@还给 huan2 gei3

# 着: zháo for reaching (睡着, 找不着), zhuó for wearing and applying, else zhe.
着 zhao2 p=不|得|没|睡|找|猜|够|点|烧|见|碰|逮|抓|摸|打|借|买|用|着|别 n=了|$|没|吗|呢|啊|吧
着 zhao2 w=*不着|*得着
着 zhao2 n=什么|啥|哪门子 n2=急
着 zhao2 pw=火|炉子|炉火|柴|木柴|煤|炭|房子|大火 n=起来|了|$|啦 !p=看|盯|守|围|烤|烧|对|向|朝
着 zhao1 p=一|这一|那一|高|绝|妙|险|狠|昏 n=$|，|。|棋|好棋|妙棋
着 zhe5 w=着手 p=空|背|抄|袖|拍|甩|插|扶|捂|搓|拉
着 zhao2 p=找|猜|碰|逮|买|见 nw=了 !pw=在|正在|还在|一直|仍在
着 zhao2 p=不|得 pt2=v
着 zhao2 p=睡 n=觉
着 zhao2 p=正 p2=个
着 zhao2 w=正着 p=个
着 zhuo2 w=穿着 p=的|注意|讲究|在
着 zhuo2 w=穿着 !pw=鞋|鞋子|衣服|裙子|裤子|外套|大衣|衬衫|毛衣|袜子|帽子|这件|那件|这双|那双 n=也|很|得体|朴素|讲究|整齐|随便|时尚|考究|打扮|方面|风格|品味|十分|非常|比较|太|整洁|大方|入时
着 zhe5

# 行: háng as a measure word and for trades, xíng (go, all right) elsewhere.
行 hang2 pt=m !n=人|动|走|驶|程|军|李|为|事|医|善|政|礼|窃|凶|乞|船|车
行 hang2 p=这|那|哪|每|本|改|转|入|干|隔|换|同|各|外|内|懂 !n=$|，|。|！|？|吧|吗|啊|了|不|的|呢|就|得|动|走
行 xing2
行 hang2 c-=排琴车商布粮米肉
行 xing2 w=一行 n*=人一二三四五六七八九十两几数

# 为: wéi (be, become, act as) after these verbs, wèi (for) elsewhere.
为 wei5 p=难 n=你|您|他|她|你们|他们|她们|大家|人家|了|自己
为 wei2 p=选|设|成|以|作|称|视|认|变|化|改|分|转|定|评|列|封|尊|推|奉|誉|命名|任命|选举|当选|更名|改名|拜|立|升|降|划|被|奉|引|传|结|合|一分|成|称之|名|译|确定|认定|聘|聘请|推选|选拔|指定|改编|任|作|行|尽|所|敢作敢|为所欲|大有可|无能|事在人|不足|岂能|何以
为 wei2 n=主|止|期|数|伍|伴|难|生|首|官|政|人|非|此|之|准|患|限|题|重|伍|例|契机|标志|目标|基础|核心|重点|中心|原则|前提|代表|依据|主导|导向|纽带|载体|抓手|动力|引领|方向|宗旨|己任|荣|耻|由|其
为 wei2 p2=称|视|选|评|任命|封|尊|推|奉|立|认|誉|聘|称呼|当作|看作|作|推举|推荐|提名|提拔|任用|委任|指派|选派|追认|册封 pt=r|n|nr
为 wei2 w=*选为|*称为|*视为|*作为|*成为|*改为|*定为|*评为|*列为|*分为|*变为|*转为|*认为|*以为|*誉为|*称之为|*命名为|*任命为|*推选为|*选举为|*聘为|*封为|*尊为
为 wei2 w=评为|选为|称为|视为|作为|成为|改为|定为|列为|分为|变为|转为|认为|以为|誉为|聘为|封为|尊为|立为|化为|沦为|升为|降为|划为|奉为|当选为|被评为|被选为
为 wei2 n=$ p*=间期价格率度数额量值分重高长宽积温速龄码址
为 wei2 nt=m p*=间期价格率度数额量值分重高长宽积温速龄码址
为 wei2 w=均为|颇为|较为|甚为|尤为|极为|最为|更为|实为|确为|乃为|皆为|即为|图为|广为|殊为|亦为|多为|大多为
为 wei2 p=人均|均|颇|较|甚|尤|极|最|更|实|确|乃|皆|即|图|广|殊|亦|多为|大多|大都
为 wei2 pw=以 !n=了|什么|何|此|大家|人民|群众|你|我|他|她|我们|你们|他们|社会|国家|客户|顾客
为 wei4

# 和: huó for mixing dough and mud.
和 huo2 n=面|泥|馅
# hú for winning a hand of mahjong.
和 hu2 pw=打麻将|麻将|牌 n=了
和 he2

# 落: là for what is left behind (把钥匙落在家里).
落 la4 pw=把 n=在|家|家里|车上|办公室
落 la4 n=在 n2=家里|家|车上|出租车上|屋里|办公室|学校|宿舍|酒店|饭店|公司|教室
落 luo4

# 待: dāi for staying (待了三年, 待在家里), dài for treating and waiting.
待 dai1 n=了|在|着|一会儿|一会|会儿|几天|半天|多久|不住|不下去|下去|下来
待 dai1 p=多|再|想|别|要|愿意|继续|能|就|只|还 n=几天|一天|两天|几年|一年|一阵|一阵子|些|一些|几分钟|一晚|一夜
待 dai1 p=这里|那里|这儿|那儿|家里|屋里|那边|这边|国外|国内 n*=两三几一半多
待 dai4

# 分: fèn in 过分 when jieba splits it as 不过 + 分 (一点也不过分).
分 fen4 p=不过|太过|有点过|过 n=$|吗|啊|吧|呢|，|。|！|？
分 fen1

# 钉: dìng for nailing (钉在墙上, 钉钉子), dīng for the nail.
钉 ding4 n=在|上|进|入|住|好|牢|死|钉子|扣子|纽扣|马掌|木板|一下 !pt=m|q
钉 ding1

# 冲: chòng towards someone (冲我笑, 冲着).
冲 chong4 n=我|你|他|她|它|我们|你们|他们|她们|咱们|人家|大家|这|那|着
冲 chong4 p=太|很|真|挺|有点|特别|这么|那么|好 n=了|$|，|。|的|啊
冲 chong1

# 折: shé for breaking (摔折了).
折 she2 p=摔|压|掰|撅|弄|碰|踢|砸|扭|拗|崴|撞|吹|刮|扳|拧|风吹|吹断 n=了|$|的
折 she2 n=本|秤|老本
折 she2 nw=本钱|老本|本儿
折 she2 pw=骨头|骨|腿|胳膊|手臂|肋骨|脚踝|手腕|树枝|枝|棍子|筷子|拐杖 n=了|$|，|。 !pw=把|将|被|让|给|叫
折 she2 n=了 n2=本|老本
折 zhe2

# 称: chèn for fitting (称身, 称职).
称 chen4 n=身|职

# 曾: zēng as a family name.
曾 zeng1 p=姓|老|小|叫|姓了
曾 zeng1 p=^ n=先生|女士|小姐|老师|医生|教授|总|经理|师傅|大哥|大姐|阿姨
曾 ceng2

# 都: dū for capitals and cities.
都 du1 n=会 n2=$|区|的|里|中|之|风情|生活 !pt=r|nr|n|d
都 dou1 w=大都会 nt=v|d|p|a|ad
都 du1 p=建|定|迁|故|古|陪|首|旧|帝|国|京|成|大|还
都 du1 n=市|城|督|江堰|柏林|灵
都 dou1
都 du1 w=*都 t=ns
@古都 gu3 du1

# 只: zhī as a measure word, zhǐ (only) elsewhere.
只 zhi1 pt=m|q
只 zhi1 p*=一二三四五六七八九十两几每这那哪半某单好 nt=n|nr|ns|a|v|vn|zg|ng
只 zhi3
只 zhi3 w=只* !w=只身|只身一人|只言片语|只字|只字不提|只影|只眼|只轮不返|只手

# 干: gàn for doing, gān for dry.
干 gan1 p*=服发面漆水河井嘴子肤泪血汗裳土池塘湖被巾板 n=了|透|得|的|$|，|。|净
干 gan1 n=杯|净|燥|枯|旱|涸|瘪|巴巴|冷|咳|瘦|粮|货|果|爽|草|柴|脆
干 gan1 pw=衣服|头发|地|天气|衣裳|毛巾|油漆|墙|皮肤|嘴唇|嗓子|眼睛|河|井|湖|池塘|土地|空气|衣物|被子|床单 n=了|透|的|$|得|呢|吗|啊|吧
干 gan1 p=太|很|真|挺|有点|非常|特别|比较|越来越|这么|那么|晒|吹|烤|风 !n=活|什么|嘛|啥|吗|事|活儿|工作|一|过|掉|起|下去|部
干 gan4
干 gan4 w=干重 n*=活
干 gan4 c+=完嘛吗啥活掉起过着到成好坏事不得累架 !w=干净|干杯|干燥|干部|干着急|干得很

# 数: shǔ as a verb (数了数, 数钱), shù as a number.
数 shu3 n=了|一|一下|着|过|到|完|钱|清楚|清|错|准|明白|星星|不清|不过来|得清|数|遍|羊|人头|日子|不胜|落|一数|得过来|不过|出|票|手指
数 shu3 p=才|就|再|又|没|都|了|一|在|正在|慢慢|仔细|认真|你|我|他|她|来|去|会|不会|能|要|再|挨个|从一|倒|细|数一
数 shu3 w=钱数|人数|票数|张数|本数|个数|页数 pw=把|将 n=清楚|清|对|错|准|明白|一数|一遍|一下|好
数 shu3 n=我|你|他|她|它|我们|你们|他们|她们
数 shu4
数 shu3 w=数一数|数了数|数数|数一下|数不清|数不过来|数得清|数着

# 教: jiāo when someone is taught something, jiào in nouns (the lexicon has them).
教 jiao4 p=请|受|求|讨|指|赐|领|就|管|家|任|支|助|传|宗|说|身|施|调|执
教 jiao1
@教书 jiao1 shu1
教 jiao1 w=教会|教给|教书育人

# 当: dàng for taking as, dāng elsewhere.
当 dang4 n=饭|真|回事|宝|宝贝|耳边风|儿戏|成|作|做|天|晚|年|日|月|夜
当 dang4 pw=把|拿 !n=时|年|中|初|前|地|下|然|今|面|场|选|局|家|兵|官|老师|医生
当 dang4 p=上|不|恰|妥|适|停|典|稳|得|相|应|失|正|充|勾|在|一人
当 dang4 p=你|我|他|她|你们|我们|他们|别|就|只|都|还|真|竟|竟然|居然|大家|人家|谁|一直|总|总是|从来|始终|一向|向来|也 n=我|你|他|她|我们|你们|他们|人家|自己|这|那 n2=是|不|没|什么|傻子|外人|小孩|孩子|空气|回事
当 dang1
@当回事 dang4 hui2 shi4

# 了: liǎo when it means to end or be able (受不了, 吃得了).
了 liao3 p=不|得 pt2=v|a|r|d
了 liao3 p=不|得 n=$|，|。|吗|呢|啊|吧|的|！|？
了 liao3 n=解|结|却|事|断|账|如|无|然|不起|得|望|悟|当
了 le5
了 liao3 w=*得了|*不了 !w=为了|除了|得了

# 调: diào for moving people and things, tiáo for tuning.
调 tiao2 pw=音量|温度|亮度|声音|空调|频道|闹钟|音响|电视|模式|档位|速度|灯光|座椅|水温|参数|手表|时钟 n=到|成|高|低|大|小|好|回|整
调 diao4 n=到|往|走|去|来|离|任|回|入|出|职|岗|兵|派|包|头|查|研|动|度|拨|运|配|换|转|档
调 diao4 p=音|声|语|曲|腔|格|论|基|色|单|老|高|低|强|小|南腔北|跑|走|变|定|对
调 tiao2

# 朝: zhāo for mornings.
朝 zhao1 n=阳|气|夕|露|霞|晖|暮|思暮想|三暮四|令夕改
朝 zhao1 p=今|明|一|终|崇
朝 chao2
朝 zhao1 w=朝阳 n=下|里|中|初升|升起|映照|照耀|照在|洒
朝 chao2 w=朝阳 n*=区门路街桥公园医院大悦 
朝 chao2 w=朝阳 p=北京|在|去|到|住
朝 zhao1 w=朝阳|朝霞|朝气|朝气蓬勃|朝露|朝夕|朝夕相处|朝思暮想|朝三暮四|朝令夕改|朝九晚五|朝发夕至|朝不保夕|朝晖|朝暮|朝朝暮暮|今朝

# 发: fà for hair.
发 fa4 p=剪|染|烫|洗|护|理|吹|白|黑|短|长|卷|金|假|削|束|美|毛|落|脱|植|头|秀|银|红|棕|直|散|披|鬓|华|毫|结|怒|令人|间|千钧一
发 fa4 n=型|廊|卡|夹|带|梢|丝|根|蜡|胶|际|量|质|式|髻|辫|饰|屋|妻|小
发 fa4 p=个|了|完|过|次|一次 pw=理|剪|烫|染|吹
发 fa4 c-=理剪染烫洗护吹美脱植 !c+=展现生动明出布
发 fa1
@理发 li3 fa4
@假发票 jia3 fa1 piao4

# 便: pián in 便宜 (in the lexicon); biàn elsewhere.
便 pian2 n=宜|宜点|宜些
便 bian4

# 乐: yuè for music.
乐 yue4 p=姓
乐 yue4 p=奏|礼|古|雅|仙|哀|军|器|摇滚|流行|古典|爵士|交响|管弦|民族|打击|电子|舞曲|音|声|民|弦|鼓|配|国
乐 yue4 n=器|队|团|曲|章|谱|坛|师|手|理|府|律|音|评|感|迷|圣
乐 le4
乐 yue4 c+=器队团曲章谱坛师手理府律评迷

# 少: shào for the young.
少 shao4 n=年|女|男|儿|妇|爷|奶奶|帅|将|校|尉|东|林|先队|年宫|先|壮
少 shao4 p=老|青|年|阔|恶|大|二|遗
少 shao3

# 好: hào for liking.
好 hao4 n=学|动|客|胜|强|战|奇|色|面子|喝酒|读书|吃懒做|逸恶劳|大喜功|为人师|事|高骛远|管闲事|打抱不平
好 hao4 p=爱|所|嗜|喜|癖|同|投其所|各有所|不|偏|特|最|极|生|性|真|非常|十分|很 n=学|动|客|胜|强|战|奇|色|面子|喝酒|读书|为人师|事
好 hao4 p=他|她|我|你|他们|她们|我们|你们|此人|这人 n=唱歌|跳舞|打扮|热闹|打听|开玩笑|出风头|抽烟|打牌|赌博|下棋|钓鱼|看热闹|吹牛|交朋友|吃零食
好 hao3

# 差: chāi for errands, chā for differences, chà elsewhere.
差 chai1 p=出|公|邮|官|钦|信|当|兼|苦|美|交|听|派|差|肥 !n=距|别|异|不多|点|点儿|一点
差 chai1 n=事|使|遣|役|旅|费|人|馆|役
差 cha1 n=距|别|异|额|价|错|值|数|池|分|率|之毫厘|强人意
差 cha1 p=时|温|误|偏|落|反|相|色|高|价|逆|顺|级|公|等|视|方|标准|均方|剪刀|价格|收入|级别|贫富|年龄|城乡|区域|存在|很大|较大|巨大 nt=n|v|a|ul|uj|x|d
差 cha1 p=的 n=是|为|等于
差 cha4

# 大: dài in 大夫 and 大王 of stories (the lexicon); dà elsewhere.
大 dai4 n=夫
大 da4

# 藏: zàng for Tibet and treasure stores.
藏 zang4 p=西|宝|前|后|入|卫|康|青|涉|道|佛|经|地|库|大|秘|典|三|法|密 !n=起|着|在|了|起来|好|到|进|匿
藏 zang4 n=族|文|语|药|医|传|区|北|南|东|西|红花|羚羊|香|獒|袍|戏|式|历|人|民|地|青|经|王|族人|族同胞
藏 cang2

# 降: xiáng for giving in.
降 xiang2 p=投|归|招|劝|诈|纳|请|受|不肯|拒不|宁死不|宁|诱|逼|乞|不|宁可|誓死不 !n=温|价|雨|雪|低|落|级|息|准|职|薪|幅|速|压|下|到|为|了|至|临|生
降 xiang2 n=服|伏|龙|魔|旗|兵|将|卒|表|书|敌|顺|附
降 jiang4

# 看: kān for looking after.
看 kan1 n=孩子|小孩|小孩儿|门|家|摊|场子|店|羊|牛|管|守|护|住|押|仓库|大门|着他|着点|好|牢|紧|病人|犯人|坟|屋|车|铺子|园|场
看 kan1 n=一下|一会儿|一会|好|住|着 n2=门|孩子|家|东西|行李|房子|店|小孩
看 kan1 w=看着|看好|看住|看管 n=行李|孩子|小孩|门|家|东西|店|摊|房子|火|包 !nw=在|玩|跑|笑|哭|跳|玩耍|打闹
看 kan4

# 处: chǔ for dealing with and being in a place.
处 chu3 n=理|置|分|罚|决|事|世|方|境|于|在|女|暑|之泰然|心积虑|以|死|斩|刑|理好|好|得来|不来|得好|得很好|不好|久了|理完|理掉|理一下|境|变不惊|身|理器
处 chu3 p=相|和|共|独|难|好|易|地|身|设身|各|融洽|和睦|友好|长期|和平|平等
处 chu3 n=得|不|不来|得来 !p=到|各|此|何|那|这|住|好|长|短|坏|难|用|益|去
处 chu4

# 假: jià for time off.
假 jia4 p*=天周月年放请休度销告准婚产病事长寒暑节 !n=的|话|装|冒|设|如|若|使|象|想|定|名|面|牙|发|币|货|药|酒|新闻|消息|证|钞|账|象|山|手|意|正经|惺惺|公济私
假 jia4 n=期|日|条|单|期间|日里|满|条儿
假 jia4 p=的 n=$|了|呢|吗|吧|啊
假 jia4 pt=m p2=请|休|放|度|请了|放了|休了
假 jia3

# 觉: jiào for sleep.
觉 jiao4 p=睡不着|睡得着|睡好|睡完|睡过|睡够|睡足|睡|一|个|午|懒|好|大|场|回笼|一场|安稳|好好|美美|睡个|一个|半
觉 jiao4 n=醒来|都没睡|也没睡|没睡|睡得
觉 jue2

# 会: kuài for accounts (会计, in the lexicon).
会 kuai4 n=计|计师|稽
会 hui4

# 薄: báo on its own (很薄, 薄薄的), bó in written words (the lexicon), bò in 薄荷.
薄 bo4 n=荷|荷糖|荷叶|荷味
薄 bo2 n=弱|利|情|命|礼|酬|暮|雾|幸|待|技|面|冰|古|田|产|物|膜|收 !p=很|太|真|这么|那么|非常|特别|比较|又|越来越
薄 bao2

# 重: chóng for again.
重 chong2 n=来|做|写|修|建|演|返|回|读|装|播|申|考|启|选|组|逢|游|蹈|犯|提|新|复|叠|温|审|申|印|排|置|生|拾|整|振|现|归|聚|见|围|合|试|说|报|看|走|算|画|活|打|搭|铸|播放|新开始|开|设|订|定|复一遍
重 chong2 n=抄|洗|填|烧|煮|缝|刷|拍|录|配|铺|弹|唱|练|查|讲|念|译|抄写|抄一遍|洗一遍
重 zhong4
@重重地 zhong4 zhong4 de5
重 zhong4 w=多重 p=有|没有|是|算|称 n=$
重 chong2 c+=来做写修建演返读装播申考启选组逢游蹈提新复叠温审印排置生拾整振现归聚见围合试说看走算画打搭铸开设订定阳 !c-=尊比庄隆稳慎沉严厚贵加体载笨郑注看器轻珍

# 种: zhòng for growing.
种 chong2 p=姓
种 zhong4 n=树|花|菜|地|田|庄稼|草|粮食|水稻|果树|豆|瓜|麦子|小麦|玉米|棉花|下|上|过|植|豆子|西瓜|蔬菜|土豆|葡萄|竹子|苗|牛痘|痘|药材|茶|稻|稻子|烟|树苗|花生|辣椒|白菜 !pt=m|q|r !p*=这那哪每各几一两三四五六七八九十多某同品
种 zhong4 n*=满好完活出起 !pt=m|q|r !p*=这那哪每各几一两三四五六七八九十多某同品
种 zhong4 n=了|着|过|在 !pt=m|q|r !p*=这那哪每各几一两三四五六七八九十多某同品
种 zhong4 p=我|你|他|她|我们|你们|他们|她们|自己|爷爷|奶奶|爸爸|妈妈|农民|农民们 n=的|了|着|过|在|得
种 zhong4 p=地|田|园|山上|院子里|院里 n=的|了|着|满|上|下|过
种 zhong3

# 应: yīng for should, yìng for answering (both mostly in the lexicon).
应 ying4 n=邀|聘|约|付|对|用|变|急|试|战|声|答|届|考|征|运|验|召|允|酬|和|景|接|诺|许
应 ying4 p=答|响|反|回|适|供|对|照|效|呼|感|报|内|相|顺|策|接|有求必|得心|报
应 ying4 p=没人|人|没|不|没有人|没有|也没|都不|谁也不|没人答 n=$
应 ying1

# 倒: dǎo for falling, dào for pouring and the other way round.
倒 dao3 p=摔|跌|打|推|晕|病|绊|压|撞|吹|砍|扳|击|放|拉|扑|卧|累|难|醉|弄|踢|刮|震|冲|晕|栽|翻|跪|滑|碰|蹬|掀|拔|滚|歪|酒|困|饿|冻|热|吓|惊|笑|哭 n=了|下|在|地|$|，|。
倒 dao3 n=闭|塌|霉|卖|手|班|台|腾|仓|戈|车|运|买|爷|下去|地|在地|下来|灶
倒 dao4 c+=立挂流叙装置计影退贴数映转
倒 dao3 n=在 !pw=把|将|水|酒|茶|油|汤|牛奶|饮料|咖啡|垃圾
倒 dao4
倒 dao4 w=倒杯水|倒杯茶|倒水|倒茶|倒酒

# 背: bēi for carrying on the back.
背 bei1 n=着|起|包|孩子|上|走|回|来|去|到|在|过|书包|行李|不动|黑锅|债|负|一个|个|了 !p=后|向|违|靠|耳|手|脊|刀
背 bei4
背 bei4 w=背着 n=父母|家人|老师|大人|妻子|丈夫|别人|大家|领导|老板|组织|家里|众人|同事|爸妈|爸爸|妈妈
背 bei1 w=背着|背起|背走|背包 !n=手

# 系: jì for tying.
系 ji4 n=鞋带|领带|好|上|紧|住|围巾|安全带|扣子|绳子|腰带|个|一个|在|着|红领巾|扣
系 xi4

# 空: kòng for free time and blanks.
空 kong4 p=有|没|没有|抽|得|偷|闲|有点|留|填|补|钻|挤 !n=间|中|气|调|白|虚|洞|心|前|手|想
空 kong4 n=儿|格|隙|缺|白|位|当|闲|地|额|子|余|档|暇
空 kong1
空 kong4 w=有空|没空|空儿|抽空|有空儿|没有空

# 量: liáng for measuring.
量 liang2 n=体温|一下|身高|血压|体重|尺寸|长度|了|过|量|好|出|一量|具|杯|角器|尺|身材|腰围|温度|距离|时间
量 liang4

# 尽: jǐn for as far as possible.
尽 jin3 n=量|管|快|早|可能|可|先|着|自己|其所能|力而为|后
尽 jin4

# 将: jiàng for generals.
将 jiang4 p=大|名|猛|战|武|老|少|中|上|主|强|良|副|干|虎|女|小|麾下|点|败|守|国|悍 !n=要|会|在|是|于|其|近|被|由|以|向|对|把|和
将 jiang1

# 弹: tán for playing and springing.
弹 tan2 n=钢琴|琴|吉他|奏|唱|跳|性|簧|力|起|开|指|劾|射|弓|棉花|出|回|了|一首|着|得|不|琵琶|古筝|三弦|冠
弹 dan4

# 挨: ái for what one suffers or lives through, āi for being next to.
挨 ai2 n=打|骂|饿|揍|批|批评|冻|训|罚|整|宰|踢|过|了|一顿|刀|枪|板子|耳光|巴掌
挨 ai2 c+=打骂饿揍批冻训罚整宰踢过
挨 ai1

# 号: háo for howling and wailing.
号 hao2 n=叫|叫声|啕|啕大哭|哭|丧

# 切: qiē for cutting, qiè (earnestly) before a warning.
切 qie4 n=勿|莫|不可|忌|记|不要
切 qie1 c+=菜开肉片割断除碎块丝瓜成
切 qie1

# 盛: chéng for filling a bowl.
盛 cheng2 n=好 p=饭|汤|粥|菜|已经|都|先|快
盛 cheng2 n=饭|汤|粥|菜|水|了|满|一碗|碗|不下|得下|上|到|进|出|起|在|着 !p=昌|茂|繁|旺|强|丰|很|太|更|最|兴|全

# 载: zài for carrying a load, zǎi for records and years.
载 zai4 n=着|满|人|货|客|有|了|重|运|入 !p=记|刊|连|转|登|千|一|三|半|数|下|上|年

# 转: zhuàn for turning round and round.
转 zhuan4 n=着|圈|圈儿|个不停|来转去|悠|一圈|几圈
转 zhuan4 n=了 n2=一圈|几圈|两圈|半天|好几圈|一大圈|个圈|一下午|一上午|一晚上
转 zhuan4 p*=地 n=$
转 zhuan4 n=个 n2=不停|没完|不休
转 zhuan4 w=*转 n=个 n2=不停|没完|不休
转 zhuan4 p=团团|乱|到处|四处|打
转 zhuan4 pw=绕|围|围着|绕着|围绕|围绕着 n=$|，|。|了|个

# 吐: tù for throwing up (no object), tǔ for spitting something out.
吐 tu4 n=了|得|$|，|。|过 !nw=痰|口水|唾沫|核|骨头|皮|舌头|气|口气|一口气|烟|烟圈|泡泡|字|真言|实情|苦水|一口|籽|刺|鱼刺|吐|吐* !pw=把|将

# 结: jiē for bearing fruit.
结 jie1 n=了|满|出|着|的 nw=果子|果|果实|果儿|籽|种子|瓜|穗|桃子|苹果|葡萄

# 卷: juǎn for rolling up.
卷 juan3 n=起来|起|成|着|好|上|进|走|入|了|住|铺盖|袖子 !pt=m
卷 juan3 w=*卷 n=起来|起|成|住

# 卡: qiǎ for being stuck and for checkpoints.
卡 qia3 n=在|住|壳|脖子 !p=的|张|这|那|这张|那张|一张|银行|信用
卡 qia3 p*=哨关

# 挑: tiāo for carrying on the shoulder (挑起重担), tiǎo for stirring up.
挑 tiao1 w=挑起 nw=重担|担子|大梁|扁担|担|水桶|责任|重任|家庭

# 的: dī for a taxi.
的 di1 p=打 n*=去回到来走

# 中: zhòng for hitting, winning and falling for something.
中 zhong4 p=相|猜|考|射|击|选|看|打|命 n=了|过|$|的
中 zhong4 n=了 nw=奖|一等奖|二等奖|三等奖|头奖|大奖|彩票|毒|计|圈套|埋伏|暑|风|邪|箭|枪|弹|状元|举

# 扎: zā for tying up hair and bands.
扎 za1 nw=辫子|辫|马尾|马尾辫|小辫|小辫子|头发|腰带|彩带|绷带|带子|口袋

# 划: huá for rowing.
划 hua2 w=划着|划了|划过 nw=船|小船|桨|木筏|竹筏|独木舟|舟
划 hua2 nw=船|小船|桨|木筏|竹筏|独木舟|舟

# 铺: pū for spreading out (铺床, 铺路), pù for a shop or a bunk.
铺 pu1 n=好|床|床单|路|地毯|上|开|平|满|在|着|被子|桌布|草|砖|一层|了 !p=店|当|药|肉|饭|杂货|这家|那家|一间|床

# 奔: bèn for heading for something.
奔 ben4 n=着|头

# 扇: shān for fanning and slapping, shàn for a fan.
扇 shan1 n=风|扇子|耳光|巴掌|了|着|一下|火|凉|动

# 粘: zhān for sticking to something, nián (sticky) on its own.
粘 zhan1 n=在|住|上|着|了|到|满|成|起来
粘 zhan1 c+=贴连住上

# 宿: xiǔ for counting nights (一宿).
宿 xiu3 p=一|两|三|几|半|整|一整

# 个 as a measure word is light: 一个 yí ge, 这个 zhè ge; gè at the head of a word (个人, 个性, 个子).
个 ge5
个 ge4 w=个*
个 ge5 w=*

# 沓 is dá as a measure word.
沓 da2 pt=m|r
沓 da2 w=一沓|厚厚一沓|一沓沓

# 露: lòu in spoken phrases.
露 lou4 n=了 n2=一手|一下|脸|面|馅|出来
露 lou4 w=露面|露馅|露脸|露一手|露馅儿|露出马脚

# 喝 hè for shouting.
喝 he4 n=一声|道|令|止|住|斥
喝 he4 p=大|厉声|高声|断|一声

# 炸 zhá for frying (the lexicon has 炸酱, 炸鸡, 油炸).
炸 zha2 n=油条|鸡|鸡腿|鸡翅|薯条|鱼|虾|丸子|春卷|花生|馒头|茄子|豆腐|肉|排骨|带鱼|年糕|臭豆腐|薯片|饺子|油饼|麻花
炸 zha2 pw=油条|鸡腿|鸡翅|薯条|鱼|虾|丸子|春卷|花生|馒头|茄子|豆腐|排骨|带鱼|年糕|饺子|油饼|麻花 n=得|好|熟|透|焦|一下|了
炸 zha2 n=得 n2=金黄|酥脆|焦黄|香脆|外焦里嫩

# 涨 zhàng for a face swelling red.
涨 zhang4 p*=脸 n=得|红|了|成
涨 zhang4 n=得 n2=通红|满脸通红|发紫|发红|红红的

# 晃 huǎng for dazzling.
晃 huang3 n=眼|眼睛
晃 huang3 pw=阳光|灯光|光|太阳|闪光灯|车灯 n=得

# 蒙 mēng for guessing blindly and for being dazed.
蒙 meng1 n=对|对了|中|中了|过去
蒙 meng1 p=瞎|乱|全靠|全凭
蒙 meng1 p=打|吓|整|搞|弄|气|骂|砸|摔|撞|震 n=了|$|，|。

# 缝 fèng for a crack or a gap (一条缝).
缝 feng4 pt=m|q !p=一
缝 feng4 n=儿|里

# Family names after 姓.
单 shan4 p=姓
解 xie4 p=姓
朴 piao2 p=姓
仇 qiu2 p=姓
查 zha1 p=姓
区 ou1 p=姓
盖 ge3 p=姓
华 hua4 p=姓
任 ren2 p=姓
缪 miao4 p=姓
燕 yan1 p=姓
纪 ji3 p=姓

# 供 gòng for offerings set before a god or the ancestors (供着佛像); gōng, supplying, elsewhere.
供 gong4 nw=佛像|佛|神像|牌位|菩萨|祖宗|祖先|灵位|观音|财神|关公|香火
供 gong4 pw=庙里|寺里|庙|寺庙|神龛|佛龛|佛堂|祠堂|供桌上 n=着|了|的

# Sentence particles ending a clause are light (好啦, 去呗, 走咯, 来哦); elsewhere
# they keep their readings (啦啦操, 哆啦小子, 咯摊). 哦 ò at the head of a clause, an exclamation.
哦 o4 p=^
哦 o5 n=$
啦 la5 n=$|了
呗 bei5 n=$
咯 lo5 n=$
喽 lou5 n=$
嘛 ma5 n=$

# 头: light after a place word (屋里头, 外头 are in the lexicon).
头 tou5 p=屋里|家里|心里|手里|村里|城里|山里|院里|房里|车里|店里|肚里|被窝里

# 一 keeps yī before 两 only in numbers; 一两个 changes like 一个.

# 散: sǎn when loose (头发散着); sàn when things part (会散了).
散 san3 n=着|开着
# 相片: the picture taken (照相 xiàng).
@相片 xiang4 pian4
# 重 before a verb of doing again, where the lexicon has the pair itself.
@重抄 chong2 chao1
)";

}  // namespace Vexlora::Engine
