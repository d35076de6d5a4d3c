/*
 * Holds the menu, the rankings pop-up, the function keys and the toolbar as static tables, and
 * finds menu nodes by object name. The menu is one flat list in which a parent name, not a
 * pointer, expresses the nesting; the other tables point into it by name. Each table is built at
 * its first use and not changed afterwards, so the references and Node pointers handed out stay
 * valid while the program runs. MenuGate derives rights from the parent field, so moving an item
 * to another group can also change the right it needs.
 */
#include "shell/MenuTree.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace MenuTree {

// A group or submenu stands before its own children, so a reader can build the menu in one pass
// and find each parent already made. Position alone does not give the nesting: N176 follows the
// items of submenu N55 but belongs to N52 again, which only its parent field tells.
const QVector<Node> &mainMenu()
{
    using K = Node::Kind;
    // The fields are kind, name, caption, parent and visible; where the last is left out it is
    // true, and N64 is the one row that sets it to false. Names must be unique, because find keeps
    // a single row per name and a later duplicate would hide the earlier one. They are also the
    // keys under which commands are registered and gated, so a name changed here must change there
    // too. The numbers in them say nothing about order.
    static const QVector<Node> nodes = {
        { K::Group, u"N1"_s, u"系统设置"_s, {} },
        { K::Item, u"N20"_s, u"系统参数设置"_s, u"N1"_s },
        { K::Item, u"N67"_s, u"编号宽度设置"_s, u"N1"_s },
        { K::Item, u"N134"_s, u"数据字典设置"_s, u"N1"_s },
        { K::Item, u"N7"_s, u"读者类型设置"_s, u"N1"_s },
        { K::Item, u"N4"_s, u"图书类型设置"_s, u"N1"_s },
        { K::Item, u"N136"_s, u"音像制品、电子资料、物品分类"_s, u"N1"_s },
        { K::Item, u"N5"_s, u"出版社内容设置"_s, u"N1"_s },
        { K::Item, u"N10"_s, u"图书馆名称设置"_s, u"N1"_s },
        { K::Item, u"N12"_s, u"预约天数设置"_s, u"N1"_s },
        { K::Item, u"N111"_s, u"图书管理员设置"_s, u"N1"_s },
        { K::Item, u"N64"_s, u"密级设置"_s, u"N1"_s, false },
        { K::Separator, {}, {}, u"N1"_s },
        { K::Item, u"N19"_s, u"退出本系统"_s, u"N1"_s },
        { K::Group, u"N2"_s, u"系统管理"_s, {} },
        { K::Item, u"N3"_s, u"书籍资料管理"_s, u"N2"_s },
        { K::Item, u"N6"_s, u"期刊资料管理"_s, u"N2"_s },
        { K::Item, u"N137"_s, u"音像制品、电子资料、物品管理"_s, u"N2"_s },
        { K::Item, u"N175"_s, u"书籍预编管理"_s, u"N2"_s },
        { K::Item, u"N15"_s, u"读者资料管理"_s, u"N2"_s },
        { K::Item, u"N167"_s, u"读者充扣押金管理"_s, u"N2"_s },
        { K::Separator, {}, {}, u"N2"_s },
        { K::Item, u"N159"_s, u"书籍注销管理"_s, u"N2"_s },
        { K::Item, u"N162"_s, u"期刊注销管理"_s, u"N2"_s },
        { K::Item, u"N71"_s, u"书籍发放管理"_s, u"N2"_s },
        { K::Item, u"N66"_s, u"丢失罚款管理"_s, u"N2"_s },
        { K::Separator, {}, {}, u"N2"_s },
        { K::Item, u"N119"_s, u"导入Excel数据"_s, u"N2"_s },
        { K::Item, u"Marc1"_s, u"导入Marc_图书数据"_s, u"N2"_s },
        { K::Item, u"Marc2"_s, u"导入Marc_期刊数据"_s, u"N2"_s },
        { K::Separator, {}, {}, u"N2"_s },
        { K::Item, u"N38"_s, u"查看读者预定"_s, u"N2"_s },
        { K::Group, u"N22"_s, u"基本操作"_s, {} },
        { K::Item, u"N23"_s, u"书籍借阅"_s, u"N22"_s },
        { K::Item, u"N24"_s, u"书籍续借"_s, u"N22"_s },
        { K::Item, u"N25"_s, u"书籍归还"_s, u"N22"_s },
        { K::Separator, {}, {}, u"N22"_s },
        { K::Item, u"N27"_s, u"期刊借阅"_s, u"N22"_s },
        { K::Item, u"N28"_s, u"期刊续借"_s, u"N22"_s },
        { K::Item, u"N29"_s, u"期刊归还"_s, u"N22"_s },
        { K::Separator, {}, {}, u"N22"_s },
        { K::Item, u"N180"_s, u"音像物品借阅"_s, u"N22"_s },
        { K::Item, u"N181"_s, u"音像物品归还"_s, u"N22"_s },
        { K::Separator, {}, {}, u"N22"_s },
        { K::Item, u"N31"_s, u"新增书籍"_s, u"N22"_s },
        { K::Item, u"N32"_s, u"新增期刊"_s, u"N22"_s },
        { K::Item, u"N33"_s, u"新增读者"_s, u"N22"_s },
        { K::Separator, {}, {}, u"N22"_s },
        { K::Item, u"N165"_s, u"充扣押金"_s, u"N22"_s },
        { K::Item, u"N35"_s, u"读者挂失"_s, u"N22"_s },
        { K::Item, u"N36"_s, u"读者注销"_s, u"N22"_s },
        { K::Item, u"N17"_s, u"读者退卡"_s, u"N22"_s },
        { K::Separator, {}, {}, u"N22"_s },
        { K::Item, u"N94"_s, u"书籍注销"_s, u"N22"_s },
        { K::Item, u"N163"_s, u"期刊注销"_s, u"N22"_s },
        { K::Item, u"N69"_s, u"书籍发放"_s, u"N22"_s },
        { K::Item, u"N63"_s, u"丢失罚款"_s, u"N22"_s },
        { K::Group, u"N39"_s, u"系统查询"_s, {} },
        { K::Item, u"N40"_s, u"书籍资料查询"_s, u"N39"_s },
        { K::Item, u"N41"_s, u"书籍借阅查询"_s, u"N39"_s },
        { K::Item, u"N42"_s, u"书籍归还查询"_s, u"N39"_s },
        { K::Item, u"N61"_s, u"书籍未还超期查询"_s, u"N39"_s },
        { K::Separator, {}, {}, u"N39"_s },
        { K::Item, u"N44"_s, u"期刊资料查询"_s, u"N39"_s },
        { K::Item, u"N45"_s, u"期刊借阅查询"_s, u"N39"_s },
        { K::Item, u"N46"_s, u"期刊归还查询"_s, u"N39"_s },
        { K::Item, u"N120"_s, u"期刊未还超期查询"_s, u"N39"_s },
        { K::Separator, {}, {}, u"N39"_s },
        { K::Item, u"N138"_s, u"音像制品、电子资料、物品查询"_s, u"N39"_s },
        { K::Item, u"N182"_s, u"音像制品、电子资料、物品借出查询"_s, u"N39"_s },
        { K::Item, u"N183"_s, u"音像制品、电子资料、物品归还查询"_s, u"N39"_s },
        { K::Separator, {}, {}, u"N39"_s },
        { K::Item, u"N48"_s, u"读者资料查询"_s, u"N39"_s },
        { K::Item, u"N168"_s, u"读者充押扣金查询"_s, u"N39"_s },
        { K::Item, u"N121"_s, u"读者借阅证到期查询"_s, u"N39"_s },
        { K::Separator, {}, {}, u"N39"_s },
        { K::Item, u"N161"_s, u"书籍注销查询"_s, u"N39"_s },
        { K::Item, u"N164"_s, u"期刊注销查询"_s, u"N39"_s },
        { K::Item, u"N133"_s, u"书籍发放查询"_s, u"N39"_s },
        { K::Group, u"N123"_s, u"今日信息"_s, {} },
        { K::Item, u"N124"_s, u"今日入库书籍"_s, u"N123"_s },
        { K::Item, u"N125"_s, u"今日入库期刊"_s, u"N123"_s },
        { K::Item, u"N126"_s, u"今日登记读者"_s, u"N123"_s },
        { K::Separator, {}, {}, u"N123"_s },
        { K::Item, u"N128"_s, u"今日借出图书"_s, u"N123"_s },
        { K::Item, u"N131"_s, u"今日归还图书"_s, u"N123"_s },
        { K::Item, u"N129"_s, u"今日借出期刊"_s, u"N123"_s },
        { K::Item, u"N132"_s, u"今日归还期刊"_s, u"N123"_s },
        { K::Group, u"N52"_s, u"排行统计"_s, {} },
        { K::Item, u"N57"_s, u"书籍借出次数排行榜"_s, u"N52"_s },
        { K::Item, u"N58"_s, u"期刊借出次数排行榜"_s, u"N52"_s },
        { K::Item, u"N59"_s, u"读者借阅排行榜"_s, u"N52"_s },
        { K::Item, u"N140"_s, u"读者类型借阅排行榜"_s, u"N52"_s },
        { K::Item, u"N171"_s, u"读者部门借阅排行榜"_s, u"N52"_s },
        { K::Separator, {}, {}, u"N52"_s },
        { K::Submenu, u"N53"_s, u"书籍资料分类统计"_s, u"N52"_s },
        { K::Item, u"N8"_s, u"按书籍名称统计"_s, u"N53"_s },
        { K::Item, u"N74"_s, u"按作者信息统计"_s, u"N53"_s },
        { K::Item, u"N75"_s, u"按图书分类统计"_s, u"N53"_s },
        { K::Item, u"N76"_s, u"按出版社名统计"_s, u"N53"_s },
        { K::Item, u"N78"_s, u"按存放位置统计"_s, u"N53"_s },
        { K::Item, u"N77"_s, u"按书籍开本统计"_s, u"N53"_s },
        { K::Item, u"N79"_s, u"按所属语种统计"_s, u"N53"_s },
        { K::Item, u"N80"_s, u"按印刷版面统计"_s, u"N53"_s },
        { K::Submenu, u"N54"_s, u"期刊资料分类统计"_s, u"N52"_s },
        { K::Item, u"N81"_s, u"按期刊名称统计"_s, u"N54"_s },
        { K::Item, u"N82"_s, u"按主编信息统计"_s, u"N54"_s },
        { K::Item, u"N83"_s, u"按期刊分类统计"_s, u"N54"_s },
        { K::Item, u"N84"_s, u"按出版社名统计"_s, u"N54"_s },
        { K::Item, u"N85"_s, u"按存放位置统计"_s, u"N54"_s },
        { K::Item, u"N88"_s, u"按期刊刊期统计"_s, u"N54"_s },
        { K::Item, u"N86"_s, u"按期刊开本统计"_s, u"N54"_s },
        { K::Item, u"N87"_s, u"按所属语种统计"_s, u"N54"_s },
        { K::Submenu, u"N55"_s, u"读者资料分类统计"_s, u"N52"_s },
        { K::Item, u"N89"_s, u"按读者性别统计"_s, u"N55"_s },
        { K::Item, u"N90"_s, u"按读者类型统计"_s, u"N55"_s },
        { K::Item, u"N91"_s, u"按单位部门统计"_s, u"N55"_s },
        { K::Item, u"N176"_s, u"书籍类型统计"_s, u"N52"_s },
        { K::Item, u"N142"_s, u"音像制品、电子出版物分类统计"_s, u"N52"_s },
        { K::Separator, {}, {}, u"N52"_s },
        { K::Item, u"N122"_s, u"租金罚款统计分析"_s, u"N52"_s },
        { K::Group, u"N13"_s, u"条码打印"_s, {} },
        { K::Item, u"N104"_s, u"打印书籍条形码、书标"_s, u"N13"_s },
        { K::Item, u"N105"_s, u"打印期刊资料条形码"_s, u"N13"_s },
        { K::Item, u"N106"_s, u"打印读者资料条形码、读者借阅证"_s, u"N13"_s },
        { K::Separator, {}, {}, u"N13"_s },
        { K::Item, u"N109"_s, u"自定义条形码打印"_s, u"N13"_s },
        { K::Group, u"N72"_s, u"系统维护"_s, {} },
        { K::Item, u"N92"_s, u"备份数据库"_s, u"N72"_s },
        { K::Item, u"N93"_s, u"还原数据库"_s, u"N72"_s },
        { K::Item, u"N97"_s, u"旧数据清理"_s, u"N72"_s },
        { K::Separator, {}, {}, u"N72"_s },
        { K::Item, u"N116"_s, u"管理员密码修改"_s, u"N72"_s },
        { K::Item, u"N21"_s, u"更改背景图片"_s, u"N72"_s },
        { K::Item, u"N156"_s, u"视频照相"_s, u"N72"_s },
        { K::Separator, {}, {}, u"N72"_s },
        { K::Item, u"N99"_s, u"记事本"_s, u"N72"_s },
        { K::Item, u"N100"_s, u"计算器"_s, u"N72"_s },
        { K::Group, u"N143"_s, u"选择皮肤"_s, {} },
        { K::Item, u"N144"_s, u"办公模式"_s, u"N143"_s },
        { K::Item, u"N149"_s, u"春"_s, u"N143"_s },
        { K::Item, u"N150"_s, u"夏"_s, u"N143"_s },
        { K::Item, u"N151"_s, u"秋"_s, u"N143"_s },
        { K::Item, u"N152"_s, u"冬"_s, u"N143"_s },
        { K::Item, u"N146"_s, u"橄榄绿"_s, u"N143"_s },
        { K::Item, u"N147"_s, u"橘红色"_s, u"N143"_s },
        { K::Separator, {}, {}, u"N143"_s },
        { K::Item, u"N154"_s, u"不用皮肤"_s, u"N143"_s },
        { K::Group, u"N14"_s, u"帮助"_s, {} },
        { K::Item, u"N101"_s, u"软件使用手册"_s, u"N14"_s },
        { K::Item, u"N174"_s, u"查看公司介绍"_s, u"N14"_s },
        { K::Item, u"N103"_s, u"访问我们的网站"_s, u"N14"_s },
        { K::Item, u"N113"_s, u"网上图书馆演示"_s, u"N14"_s },
        { K::Separator, {}, {}, u"N14"_s },
        { K::Item, u"N177"_s, u"升级程序"_s, u"N14"_s },
    };
    return nodes;
}

// The entries have object names of their own that do not occur in mainMenu, so find returns
// nullptr for them and MenuGate::gateOf finds no gate. Rights have to be tested on the target
// instead: N49 stands for N57, whose parent N52 carries the statistics right.
const QVector<Alias> &rankingsPopup()
{
    static const QVector<Alias> items = {
        { u"N49"_s, u"书籍借阅排行榜"_s, u"N57"_s },       { u"N51"_s, u"期刊借阅排行榜"_s, u"N58"_s },
        { u"N96"_s, u"读者借阅排行榜"_s, u"N59"_s },       { u"N172"_s, u"读者类型借阅排行榜"_s, u"N140"_s },
        { u"N173"_s, u"读者部门借阅排行榜"_s, u"N171"_s },
    };
    return items;
}

// The position in the list is the key: index 0 is F1, index 6 (N31) is F7 and index 11 (N63) is
// F12. An entry inserted in the middle would move every later command to another key. All twelve
// are items of group N22, so they depend on the same right.
const QStringList &functionKeyTargets()
{
    static const QStringList targets = { u"N23"_s, u"N24"_s, u"N25"_s, u"N27"_s, u"N28"_s,  u"N29"_s,
                                         u"N31"_s, u"N32"_s, u"N33"_s, u"N94"_s, u"N163"_s, u"N63"_s };
    return targets;
}

// Captions are taken from the menu nodes, so a caption changed in mainMenu changes here as well.
QStringList functionKeyCaptions()
{
    QStringList captions;
    const QStringList &targets = functionKeyTargets();
    // The result of find is used unchecked, so each target must be a name in mainMenu. The index
    // counts from 0 and the keys from 1: i = 9 finds N94 and gives "书籍注销 【F10】".
    for (int i = 0; i < targets.size(); ++i)
        captions.append(u"%1 【F%2】"_s.arg(find(targets.at(i))->caption).arg(i + 1));
    return captions;
}

// The captions are the buttons' own, mostly shorter than those of the menu items they run. Rights
// follow the target, not the button: SpeedButton24 runs N122 and so needs the right of N52, while
// SpeedButton26 runs N156 under N72, which bears none. The targets "SpeedButton23", "popup" and
// "close" are not menu names, so find returns nullptr for them and a caller must handle them
// before any lookup.
const QVector<Alias> &toolbarButtons()
{
    static const QVector<Alias> buttons = {
        { u"SpeedButton13"_s, u"书籍管理"_s, u"N3"_s },
        { u"SpeedButton14"_s, u"期刊管理"_s, u"N6"_s },
        { u"SpeedButton15"_s, u"读者管理"_s, u"N15"_s },
        { u"SpeedButton16"_s, u"书籍查询"_s, u"N40"_s },
        { u"SpeedButton17"_s, u"读者查询"_s, u"N48"_s },
        { u"SpeedButton18"_s, u"借阅查询"_s, u"N41"_s },
        { u"SpeedButton19"_s, u"超期查询"_s, u"N61"_s },
        { u"SpeedButton20"_s, u"充扣押金"_s, u"N165"_s },
        { u"SpeedButton21"_s, u"读者挂失"_s, u"N35"_s },
        { u"SpeedButton22"_s, u"读者注销"_s, u"N36"_s },
        { u"SpeedButton23"_s, u"今日数据"_s, u"SpeedButton23"_s },
        { u"SpeedButton24"_s, u"资金汇总"_s, u"N122"_s },
        { u"SpeedButton25"_s, u"借阅排行"_s, u"popup"_s },
        { u"SpeedButton26"_s, u"视频照相"_s, u"N156"_s },
        { u"SpeedButton27"_s, u"退出软件"_s, u"close"_s },
    };
    return buttons;
}

// The pointer leads into the static vector of mainMenu; the caller does not own it and must not
// delete it.
const Node *find(const QString &name)
{
    // Built once, at the first call, from name to position in mainMenu, so that a lookup need not
    // scan the whole list. It is not refreshed later, which holds only because the table is
    // constant.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QVector<Node> &nodes = mainMenu();
        for (int i = 0; i < nodes.size(); ++i) {
            // Separators share the empty name. Leaving them out makes an empty name unknown,
            // instead of finding whichever separator was inserted last.
            if (!nodes.at(i).name.isEmpty())
                h.insert(nodes.at(i).name, i);
        }
        return h;
    }();
    // An unknown name is an ordinary result here, not an error: gateOf passes in any command and
    // reads nullptr as "no gate".
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &mainMenu().at(it.value());
}

// The visible flag is not tested, so the hidden N64 is in the list too. Groups, submenus and
// separators are left out, as they are not commands.
QStringList itemNames()
{
    QStringList names;
    for (const Node &n : mainMenu()) {
        if (n.kind == Node::Kind::Item)
            names.append(n.name);
    }
    return names;
}

} // namespace MenuTree
