<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>DrawLogic</name>
    <message>
        <source>指定的目录中没有软件所支持的照片格式【jpg文件】,请添加！</source>
        <translation>The folder has no photos the program can show (JPEG files). Please add some.</translation>
    </message>
    <message>
        <source> 照片数量:%1张</source>
        <translation> Photos: %1</translation>
    </message>
    <message>
        <source>（%1 个文件未参加）</source>
        <translation> (%1 files left out)</translation>
    </message>
    <message>
        <source>第 %1/%2 页</source>
        <translation>Page %1/%2</translation>
    </message>
</context>
<context>
    <name>DrawVerifier</name>
    <message>
        <source> 等 %1 张</source>
        <translation> and others, %1 in all</translation>
    </message>
    <message>
        <source>候选名单没有按文件名排序</source>
        <translation>the pool is not sorted by file name</translation>
    </message>
    <message>
        <source>候选摘要不符（记录为“%1”，候选名单算得 %2）</source>
        <translation>pool digest differs (record: &quot;%1&quot;, pool gives %2)</translation>
    </message>
    <message>
        <source>参与人数 %1 与候选名单的 %2 张照片不符</source>
        <translation>pool size %1 differs from the %2 photos of the pool</translation>
    </message>
    <message>
        <source>候选名单中有重复的照片：</source>
        <translation>photos listed twice in the pool: </translation>
    </message>
    <message>
        <source>不知道中奖者是否不再参加抽奖（记录旁没有 Setting/ 的OPTIONS.INI），没有核对候选名单是否排除了已中奖者</source>
        <translation>unknown whether winners were left out of later draws (no Setting/OPTIONS.INI beside the record); the pool was not checked for earlier winners</translation>
    </message>
    <message>
        <source>已中奖的照片仍在候选名单中：</source>
        <translation>earlier winners still in the pool: </translation>
    </message>
    <message>
        <source>照片目录无法读取：</source>
        <translation>cannot read the photo folder: </translation>
    </message>
    <message>
        <source>照片目录中没有这些照片：</source>
        <translation>photos missing from the photo folder: </translation>
    </message>
    <message>
        <source>照片目录中这些照片不在候选名单里（不是此前的中奖者；可能属于奖项分组以外，或在抽奖后才放入）：</source>
        <translation>photos of the folder not in the pool (no earlier winners; maybe outside the prize&apos;s groups, or added after the draw): </translation>
    </message>
    <message>
        <source>本轮各行的奖项、照片目录、参与人数或候选摘要不一致</source>
        <translation>the rows of this draw differ in prize, photo folder, pool size or pool digest</translation>
    </message>
    <message>
        <source>候选名单文件中没有这一轮</source>
        <translation>the pools file has no such draw</translation>
    </message>
    <message>
        <source>中奖者不符（记录为 %1，按种子应为 %2）</source>
        <translation>winners differ (record: %1, the seed gives %2)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>中奖记录中没有可验证的抽奖（没有“轮次”）</source>
        <translation>the record has no verifiable draws (no draw numbers)</translation>
    </message>
    <message>
        <source>第 %1 轮：</source>
        <translation>Draw %1: </translation>
    </message>
    <message>
        <source>  注：</source>
        <translation>  Note: </translation>
    </message>
    <message>
        <source>种子文件无法使用：%1（%2）</source>
        <translation>Cannot use the seed file: %1 (%2)</translation>
    </message>
    <message>
        <source>中奖记录无法读取：%1（%2）</source>
        <translation>Cannot read the record: %1 (%2)</translation>
    </message>
    <message>
        <source>候选名单文件无法读取：%1（%2）</source>
        <translation>Cannot read the pools file: %1 (%2)</translation>
    </message>
    <message>
        <source>种子的承诺值：</source>
        <translation>Seed commitment: </translation>
    </message>
    <message>
        <source>中奖记录 </source>
        <translation>Record </translation>
    </message>
    <message>
        <source>候选名单 </source>
        <translation>Pools </translation>
    </message>
    <message>
        <source>全部 %1 轮核对无误。</source>
        <translation>All %1 draws verified.</translation>
    </message>
    <message>
        <source>%1 轮中有 %2 轮不符。</source>
        <translation>%2 of %1 draws do not match.</translation>
    </message>
    <message>
        <source>没有这个文件</source>
        <translation>no such file</translation>
    </message>
</context>
<context>
    <name>Fairness</name>
    <message>
        <source>还没有中奖者，无法检验</source>
        <translation>No winners yet, nothing to test</translation>
    </message>
    <message>
        <source>有中奖者不在名单的部门中，无法检验</source>
        <translation>Some winners are in no department of the list, cannot test</translation>
    </message>
    <message>
        <source>名单中不足两个部门，无法检验</source>
        <translation>Fewer than two departments in the list, cannot test</translation>
    </message>
    <message>
        <source>与随机抽取相符</source>
        <translation>Consistent with a random draw</translation>
    </message>
    <message>
        <source>偏离随机，需核查</source>
        <translation>Not what chance would give: please check</translation>
    </message>
</context>
<context>
    <name>FairnessReport</name>
    <message>
        <source>各奖项</source>
        <translation>Prizes</translation>
    </message>
    <message>
        <source>没有中奖者</source>
        <translation>No winners</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>（无奖项）</source>
        <translation>(no prize)</translation>
    </message>
    <message>
        <source>：%1 人中奖</source>
        <translation>: %1 won</translation>
    </message>
    <message>
        <source>，各轮候选人数 </source>
        <translation>, pool size per draw </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>各部门</source>
        <translation>Departments</translation>
    </message>
    <message>
        <source>找不到照片目录，无法按部门统计人数</source>
        <translation>Photo folder not found: cannot count people by department</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>人数</source>
        <translation>People</translation>
    </message>
    <message>
        <source>人数占比</source>
        <translation>Share of people</translation>
    </message>
    <message>
        <source>中奖</source>
        <translation>Wins</translation>
    </message>
    <message>
        <source>中奖占比</source>
        <translation>Share of wins</translation>
    </message>
    <message>
        <source>随机时的范围</source>
        <translation>Range by chance</translation>
    </message>
    <message>
        <source>卡方检验：χ² = %1，自由度 %2，p = %3（p 不小于 %4 视为与随机相符）</source>
        <translation>Chi-square test: χ² = %1, degrees of freedom %2, p = %3 (p of %4 or more counts as random)</translation>
    </message>
    <message>
        <source>结论：</source>
        <translation>Verdict: </translation>
    </message>
    <message>
        <source>期望按名单中的人数比例计算；只限部分分组的奖项、不再参加抽奖的中奖者会使期望只是近似。</source>
        <translation>Expected wins follow the headcount of the list; prizes for some groups only and winners left out of later draws make them approximate.</translation>
    </message>
    <message>
        <source>无法读取中奖记录：%1</source>
        <translation>Cannot read the record: %1</translation>
    </message>
    <message>
        <source>中奖记录超过 %1 MB，不像是一场的记录：%2</source>
        <translation>The record is over %1 MB, not a party&apos;s record: %2</translation>
    </message>
    <message>
        <source>抽奖公平性报告</source>
        <translation>Fairness report of the draw</translation>
    </message>
    <message>
        <source>无法生成报告</source>
        <translation>Cannot make the report</translation>
    </message>
    <message>
        <source>中奖记录：</source>
        <translation>Record: </translation>
    </message>
    <message>
        <source>生成时间：</source>
        <translation>Made: </translation>
    </message>
    <message>
        <source>承诺与种子</source>
        <translation>Commitment and seed</translation>
    </message>
    <message>
        <source>本场没有密封的种子：中奖者由停下时的照片决定，无法事后重算。</source>
        <translation>No sealed seed this party: the winners are the photos shown at the stop and cannot be recomputed.</translation>
    </message>
    <message>
        <source>承诺（种子的 SHA-256）：</source>
        <translation>Commitment (SHA-256 of the seed): </translation>
    </message>
    <message>
        <source>种子尚未公布</source>
        <translation>Seed not revealed yet</translation>
    </message>
    <message>
        <source>种子：</source>
        <translation>Seed: </translation>
    </message>
    <message>
        <source>记录核查</source>
        <translation>Record check</translation>
    </message>
    <message>
        <source>中奖记录中不能使用的行：</source>
        <translation>Unusable line of the record: </translation>
    </message>
    <message>
        <source>未核查</source>
        <translation>Not checked</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>用法：tavelmira [--help] [--version] [--lang en|zh]
      tavelmira --verify RECORD --seed-file SEED
      tavelmira --report RECORD -o REPORT.pdf

大屏幕照片抽奖。选项面板中所选文件夹的照片以随机顺序闪现；空格键、鼠标右键或工具栏按钮
停止抽奖。选项保存在程序旁边的 Setting/OPTIONS.INI 和 Setting/FEATURE.INI 中；
安装的程序把它们保存在用户的数据文件夹：Linux 上为 $XDG_DATA_HOME/tavelmira
（默认为 ~/.local/share/tavelmira），Windows 上为 %APPDATA%\tavelmira。

  --help      显示本说明
  --version   显示本程序的版本
  --lang      本次运行使用的语言：en 英文，zh 中文（不写入选项；
              选项 strLanguage 或选项页上的“语言 / Language”长期有效）
  --verify    用种子（--seed-file Records/seed.txt）和旁边的候选文件核对中奖记录
              （Records/winners.csv）中的可验证抽奖；每轮一行，全部核对无误时
              退出状态为 0。不需要显示器。
  --report RECORD -o REPORT.pdf
              把一场的中奖记录（Records/winners.csv）的公平性报告写成 PDF：
              各奖项的中奖者、各部门的中奖与人数之比、卡方检验；不需要显示器
</source>
        <translation>Usage: tavelmira [--help] [--version] [--lang en|zh]
       tavelmira --verify RECORD --seed-file SEED
       tavelmira --report RECORD -o REPORT.pdf

Photo lottery draw for a big screen. Photos of the folder chosen in the options panel
flash in random order; Space, the right mouse button or the toolbar button stops the draw.
Options are kept in Setting/OPTIONS.INI and Setting/FEATURE.INI beside the executable;
an installed program keeps them in the user&apos;s data folder: $XDG_DATA_HOME/tavelmira
(by default ~/.local/share/tavelmira) on Linux, %APPDATA%\tavelmira on Windows.

  --help      show this text
  --version   show the version of this executable
  --lang      the language of this run: en English, zh Chinese (not written to the
              options; the option strLanguage or the Language box of the options page lasts)
  --verify    check the verifiable draws of a record (Records/winners.csv) against its
              seed (--seed-file Records/seed.txt) and the pools file beside it; one line
              a draw, exit status 0 only when every draw is verified. Needs no display.
  --report RECORD -o REPORT.pdf
              write the fairness report of a party&apos;s record (Records/winners.csv) as a
              PDF: the winners by prize, the wins by department against the headcount,
              the chi-square test; no display needed
</translation>
    </message>
</context>
<context>
    <name>NamesList</name>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>不是表头“照片,姓名,部门”（或“file,name,department”），名单未使用</source>
        <translation>not the header &quot;照片,姓名,部门&quot; (or &quot;file,name,department&quot;); the list is not used</translation>
    </message>
    <message>
        <source>引号不成对</source>
        <translation>unmatched quote</translation>
    </message>
    <message>
        <source>有无法识别的文字，请把文件存为 UTF-8 编码</source>
        <translation>unreadable characters: please save the file as UTF-8</translation>
    </message>
    <message>
        <source>只有 %1 项，至少要 %2 项</source>
        <translation>only %1 fields, at least %2 needed</translation>
    </message>
    <message>
        <source>照片名为空</source>
        <translation>empty photo name</translation>
    </message>
    <message>
        <source>照片名“%1”含有文件夹，只能写文件名</source>
        <translation>photo name &quot;%1&quot; has a folder: write the file name only</translation>
    </message>
    <message>
        <source>姓名为空</source>
        <translation>empty name</translation>
    </message>
    <message>
        <source>照片“%1”与第 %2 行重复，用第 %2 行</source>
        <translation>photo &quot;%1&quot; repeats line %2; line %2 is used</translation>
    </message>
    <message>
        <source>%1 是空的，名单未使用</source>
        <translation>%1 is empty; the list is not used</translation>
    </message>
    <message>
        <source>另有 %1 行未使用</source>
        <translation>%1 more lines not used</translation>
    </message>
    <message>
        <source>%1 太大（超过 %2 MB），名单未使用</source>
        <translation>%1 is too large (over %2 MB); the list is not used</translation>
    </message>
    <message>
        <source>%1 是 UTF-16 编码，名单未使用：请另存为“CSV UTF-8”</source>
        <translation>%1 is UTF-16; the list is not used: please save it as &quot;CSV UTF-8&quot;</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 与 %2 都在：使用 %1</source>
        <translation>both %1 and %2 present: %1 is used</translation>
    </message>
    <message>
        <source>%1 %2，名单未使用</source>
        <translation>%1 %2; the list is not used</translation>
    </message>
    <message>
        <source>不是 Excel 工作簿</source>
        <translation>is no Excel workbook</translation>
    </message>
    <message>
        <source>已损坏</source>
        <translation>is damaged</translation>
    </message>
    <message>
        <source>解压后太大</source>
        <translation>is too large unpacked</translation>
    </message>
    <message>
        <source>超过 %1 行</source>
        <translation>has over %1 rows</translation>
    </message>
    <message>
        <source>太大（超过 %1 MB）</source>
        <translation>is too large (over %1 MB)</translation>
    </message>
    <message>
        <source>%1 已加密或是旧的 .xls 文件，名单未使用：请另存为不加密的 .xlsx 或 %2</source>
        <translation>%1 is encrypted or an old .xls file; the list is not used: please save it as an unencrypted .xlsx or as %2</translation>
    </message>
    <message>
        <source>此版本不能读取 %1，请另存为 %2</source>
        <translation>This build cannot read %1; please save it as %2</translation>
    </message>
</context>
<context>
    <name>Party</name>
    <message>
        <source>可验证抽奖的种子文件已损坏或无法读取：<byte value="xd"/>
%1<byte value="xd"/>
它应当只有 64 位十六进制数字。为了不破坏已公布的承诺值，程序不会另造种子，可验证抽奖不能进行。请找回原来的种子文件，或在选项中关闭“可验证抽奖”。</source>
        <translation>The seed file of verifiable draws is damaged or unreadable:<byte value="xd"/>
%1<byte value="xd"/>
It must hold just 64 hexadecimal digits. To keep the published commitment, the program makes no new seed, and verifiable draws cannot run. Please restore the original seed file, or switch &quot;Verifiable draw&quot; off in the options.</translation>
    </message>
    <message>
        <source>本场的种子已经公布，任何人都能预先算出中奖者，不能再进行可验证抽奖。请开始新的一场，或在选项中关闭“可验证抽奖”。</source>
        <translation>This party&apos;s seed has been revealed: anyone could work out the winners in advance, so no more verifiable draws. Please start a new party, or switch &quot;Verifiable draw&quot; off in the options.</translation>
    </message>
    <message>
        <source>本场没有可验证抽奖的种子</source>
        <translation>This party has no seed for verifiable draws</translation>
    </message>
</context>
<context>
    <name>PoolsCsv</name>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>没有写完，已略过</source>
        <translation>not written in full, skipped</translation>
    </message>
    <message>
        <source>不是“轮次,照片”的一行</source>
        <translation>not a line of &quot;轮次,照片&quot;</translation>
    </message>
</context>
<context>
    <name>PrizeMedia</name>
    <message>
        <source>音乐文件不存在</source>
        <translation>music file not found</translation>
    </message>
    <message>
        <source>背景图片不存在</source>
        <translation>background picture not found</translation>
    </message>
    <message>
        <source>音乐文件无法播放</source>
        <translation>music file cannot be played</translation>
    </message>
    <message>
        <source>背景图片无法读取</source>
        <translation>background picture cannot be read</translation>
    </message>
    <message>
        <source>%1：%2：%3</source>
        <translation>%1: %2: %3</translation>
    </message>
</context>
<context>
    <name>Prizes</name>
    <message>
        <source>没有 Name</source>
        <translation>no Name</translation>
    </message>
    <message>
        <source>没有 %1</source>
        <translation>no %1</translation>
    </message>
    <message>
        <source>%1 超过 %2</source>
        <translation>%1 over %2</translation>
    </message>
    <message>
        <source>%1 不是 1 以上的整数</source>
        <translation>%1 is not a whole number of 1 or more</translation>
    </message>
    <message>
        <source>Repeat 不是 True 或 False</source>
        <translation>Repeat is not True or False</translation>
    </message>
    <message>
        <source>[%1]：%2</source>
        <translation>[%1]: %2</translation>
    </message>
    <message>
        <source>%1 不是 UTF-8 或 GB18030 编码的文本，奖项未使用</source>
        <translation>%1 is no UTF-8 or GB18030 text; the prizes are not used</translation>
    </message>
    <message>
        <source>节名不是 1 以上的整数</source>
        <translation>section name is not a whole number of 1 or more</translation>
    </message>
    <message>
        <source>与前面的 [%1] 重复，只用前面的</source>
        <translation>repeats [%1] above; the first is used</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>Name 与 [%1] 相同</source>
        <translation>Name same as [%1]</translation>
    </message>
    <message>
        <source>%1 无法读取（%2），奖项没有保存，以免丢失其中的内容</source>
        <translation>cannot read %1 (%2); the prizes were not saved, so as to lose nothing in it</translation>
    </message>
    <message>
        <source>超过 1 MB</source>
        <translation>over 1 MB</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 太大（超过 1 MB），奖项未使用</source>
        <translation>%1 is too large (over 1 MB); the prizes are not used</translation>
    </message>
    <message>
        <source>%1 不是 UTF-8 或 GB18030 编码的文本，奖项没有保存，以免丢失其中的内容</source>
        <translation>%1 is no UTF-8 or GB18030 text; the prizes were not saved, so as to lose nothing in it</translation>
    </message>
    <message>
        <source>%1 中有未使用的节，保存后会被当作奖项或改变奖项，奖项没有保存；请先在文件中改正或删除这些节：%2</source>
        <translation>%1 has sections not in use that a save would turn into prizes or change; the prizes were not saved. Please correct or delete these sections in the file first: %2</translation>
    </message>
    <message>
        <source>所有奖项已抽完</source>
        <translation>All prizes drawn</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>--report 需要中奖记录和 -o REPORT.pdf</source>
        <translation>--report needs a record and -o REPORT.pdf</translation>
    </message>
    <message>
        <source>中奖记录中不能使用的行：%1</source>
        <translation>unusable line of the record: %1</translation>
    </message>
    <message>
        <source>中奖记录中没有一行可用：%1</source>
        <translation>no usable row in the record: %1</translation>
    </message>
    <message>
        <source>用法：tavelmira --verify RECORD --seed-file SEED</source>
        <translation>Usage: tavelmira --verify RECORD --seed-file SEED</translation>
    </message>
</context>
<context>
    <name>SealFiles</name>
    <message>
        <source>应当只有 64 位十六进制数字</source>
        <translation>it must hold just 64 hexadecimal digits</translation>
    </message>
</context>
<context>
    <name>TRzPageControl</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TWinnersPage</name>
    <message>
        <source>奖项</source>
        <translation>Prize</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Dept.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>(作废)</source>
        <translation> (void)</translation>
    </message>
    <message>
        <source>(缺席)</source>
        <translation> (absent)</translation>
    </message>
    <message>
        <source>照片：%1</source>
        <translation>Photo: %1</translation>
    </message>
    <message>
        <source>时间：%1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>缺席</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>作废：这一轮已收回</source>
        <translation>Void: this draw was taken back</translation>
    </message>
    <message>
        <source>尚未写入记录文件</source>
        <translation>Not yet written to the record file</translation>
    </message>
    <message>
        <source>没有奖项</source>
        <translation>No prizes</translation>
    </message>
    <message>
        <source>当前奖项：</source>
        <translation>Prize:</translation>
    </message>
    <message>
        <source>名额</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>每次</source>
        <translation>Each</translation>
    </message>
    <message>
        <source>单击选中的格子或按 F2 修改；双击把奖项设为当前</source>
        <translation>Click a selected cell or press F2 to edit; double-click to make the prize current</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>设为当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>下一次抽取选中的奖项</source>
        <translation>Draw the selected prize next</translation>
    </message>
    <message>
        <source>分组：</source>
        <translation>Groups:</translation>
    </message>
    <message>
        <source>全体</source>
        <translation>Everyone</translation>
    </message>
    <message>
        <source>只有这些分组或部门的人可抽选中的奖项，用 ; 分隔；空着是全体</source>
        <translation>Only people of these groups or departments can win the selected prize, separated by ; (empty: everyone)</translation>
    </message>
    <message>
        <source>可重复中奖</source>
        <translation>Win again</translation>
    </message>
    <message>
        <source>本场已中奖的人也可抽选中的奖项（例如特等奖）</source>
        <translation>People who have already won at this party can win the selected prize too (a grand prize, say)</translation>
    </message>
    <message>
        <source>音乐：</source>
        <translation>Music:</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>抽选中的奖项时循环播放的 WAV 文件，例如 Sounds/一等奖.wav（相对于软件自带的 Sounds 文件夹所在的文件夹）或完整路径；空着用默认音乐</source>
        <translation>WAV file looped while the selected prize is drawn, e.g. Sounds/first.wav (relative to the folder holding the bundled Sounds folder) or a full path; empty: the default music</translation>
    </message>
    <message>
        <source>背景：</source>
        <translation>Backdrop:</translation>
    </message>
    <message>
        <source>抽选中的奖项时和它的中奖者留在舞台上时的背景图片，写法同音乐；空着用“更换背景图片”选的背景</source>
        <translation>Stage picture while the selected prize is drawn and its winners are on the stage, written as for music; empty: the background chosen with &quot;Background…&quot;</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>中奖者不再参加抽奖</source>
        <translation>Winners leave later draws</translation>
    </message>
    <message>
        <source>缺席者仍不再参加抽奖</source>
        <translation>Absent winners stay out too</translation>
    </message>
    <message>
        <source>舞台上显示姓名</source>
        <translation>Names on the stage</translation>
    </message>
    <message>
        <source>照片下方显示名单中的姓名和部门</source>
        <translation>Show the name and department from the list under the photos</translation>
    </message>
    <message>
        <source>本场的中奖者，最新的在上</source>
        <translation>This party&apos;s winners, newest first</translation>
    </message>
    <message>
        <source>缺席重抽</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>选中的中奖者不在场：记为缺席，为同一奖项再抽一位</source>
        <translation>The selected winner is not here: mark as absent and draw one more for the same prize</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>把中奖名单另存为 Excel 或 CSV 文件</source>
        <translation>Save the winners as an Excel or CSV file</translation>
    </message>
    <message>
        <source>新的一场</source>
        <translation>New party</translation>
    </message>
    <message>
        <source>把本场的记录存档，从空的中奖名单开始</source>
        <translation>Archive this party&apos;s record and start with no winners</translation>
    </message>
    <message>
        <source>作废本轮</source>
        <translation>Void last</translation>
    </message>
    <message>
        <source>收回最近一轮：记为作废，名额退回奖项，中奖者重新参加抽奖</source>
        <translation>Take back the last draw: mark it void, give its places back to the prize and put its winners back in the draw</translation>
    </message>
    <message>
        <source>名单核对：</source>
        <translation>Checks:</translation>
    </message>
    <message>
        <source>公平性报告…</source>
        <translation>Fairness…</translation>
    </message>
    <message>
        <source>把各奖项的中奖者和各部门的中奖比例（卡方检验）存为 PDF 报告</source>
        <translation>Save the winners of each prize and the wins by department (chi-square test) as a PDF report</translation>
    </message>
    <message>
        <source>没有要报告的问题</source>
        <translation>No problems to report</translation>
    </message>
    <message>
        <source>奖项名称不能为空</source>
        <translation>A prize needs a name</translation>
    </message>
    <message>
        <source>已有奖项“%1”，奖项名称不能重复</source>
        <translation>There is already a prize &quot;%1&quot;: prize names must differ</translation>
    </message>
    <message>
        <source>“%1”是奖项“%2”改名前的名称，已有中奖者，不能再用</source>
        <translation>&quot;%1&quot; was the name of prize &quot;%2&quot; before a rename and has winners: it cannot be used again</translation>
    </message>
    <message>
        <source>新奖项</source>
        <translation>New prize</translation>
    </message>
    <message>
        <source>新奖项%1</source>
        <translation>New prize %1</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>关 于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>软件名称：</source>
        <translation>Program:</translation>
    </message>
    <message>
        <source>电子邮箱：</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>网上主页：</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>版权所有：</source>
        <translation>Copyright:</translation>
    </message>
    <message>
        <source>软件版本：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>在线帮助：</source>
        <translation>Help:</translation>
    </message>
    <message>
        <source>关 闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>中奖记录正由另一个抽奖窗口使用：<byte value="xd"/>
%1<byte value="xd"/>
请使用已经打开的那个窗口。</source>
        <translation>Another draw window is using the record:<byte value="xd"/>
%1<byte value="xd"/>
Please use the window already open.</translation>
    </message>
    <message>
        <source> 版本：v%1 [免费版]</source>
        <translation> Version: v%1 [free edition]</translation>
    </message>
    <message>
        <source>照片位置: </source>
        <translation>Photo: </translation>
    </message>
    <message>
        <source>（%1 张）</source>
        <translation> (%1 photos)</translation>
    </message>
    <message>
        <source>Corvuna照片抽奖软件</source>
        <translation>Corvuna Photo Draw</translation>
    </message>
    <message>
        <source>单击鼠标右键或按空格键开始抽奖,双击鼠标左键全屏幕显示</source>
        <translation>Right-click or press Space to start the draw; double-click for full screen</translation>
    </message>
    <message>
        <source>结 束</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开 始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>全 屏</source>
        <translation>Fullscreen</translation>
    </message>
    <message>
        <source>选 项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>邮 箱</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>主 页</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>升 级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>关 于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>默 认</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>关 闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>每张照片显示间隔时间：</source>
        <translation>Time per photo:</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>抽奖确认时是否逐渐减慢
照片显示速度</source>
        <translation>Slow down gradually
when stopping</translation>
    </message>
    <message>
        <source>更 换 照 片 目 录</source>
        <translation>Photo folder…</translation>
    </message>
    <message>
        <source>更 换 背 景 图 片</source>
        <translation>Background…</translation>
    </message>
    <message>
        <source>设计模式</source>
        <translation>Design mode</translation>
    </message>
    <message>
        <source>背景音乐</source>
        <translation>Music during draw</translation>
    </message>
    <message>
        <source>中奖音乐</source>
        <translation>Winner fanfare</translation>
    </message>
    <message>
        <source>照片始终居中</source>
        <translation>Keep photo centred</translation>
    </message>
    <message>
        <source>照片始终为原始大小</source>
        <translation>Photos at natural size</translation>
    </message>
    <message>
        <source>自动保存照片位置和大小</source>
        <translation>Remember photo position</translation>
    </message>
    <message>
        <source>舞台窗口（投影屏）</source>
        <translation>Stage window (projector)</translation>
    </message>
    <message>
        <source>可验证抽奖</source>
        <translation>Verifiable draw</translation>
    </message>
    <message>
        <source>显示承诺</source>
        <translation>Show hash</translation>
    </message>
    <message>
        <source>在舞台上大字显示种子的承诺值，请在第一轮前公布；再按一次收起</source>
        <translation>Show the seed&apos;s commitment large on the stage; publish it before the first draw. Press again to hide it</translation>
    </message>
    <message>
        <source>公布种子</source>
        <translation>Reveal seed</translation>
    </message>
    <message>
        <source>全部抽完后公布种子，任何人都可以核对每一轮</source>
        <translation>Reveal the seed after the last draw so that anyone can check every draw</translation>
    </message>
    <message>
        <source>【设 计 模 式】 -- 在这里单击鼠标左键后可改变照片位置和大小。</source>
        <translation>[DESIGN MODE] -- click here to move and resize the photo.</translation>
    </message>
    <message>
        <source>软件选项已恢复为默认值，请关闭软件后重新打开！<byte value="xd"/>
重新打开后，照片目录、背景图片和照片位置都使用默认值；本次关闭时不再保存照片位置。</source>
        <translation>The options are back to their defaults. Please close the program and open it again!<byte value="xd"/>
Then the photo folder, the background and the photo position are the defaults; this close does not save the photo position.</translation>
    </message>
    <message>
        <source>舞台窗口</source>
        <translation>Stage window</translation>
    </message>
    <message>
        <source>照片目录已不存在，无法开始抽奖：<byte value="xd"/>
</source>
        <translation>The photo folder is gone; the draw cannot start:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>照片</source>
        <translation>Photo </translation>
    </message>
    <message>
        <source>格式不正确！</source>
        <translation> cannot be read!</translation>
    </message>
    <message>
        <source>照片目录已不存在，抽奖已停止：<byte value="xd"/>
</source>
        <translation>The photo folder is gone; the draw has stopped:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>中奖名单</source>
        <translation>Winners</translation>
    </message>
    <message>
        <source>请选择要显示的照片：</source>
        <translation>Choose the folder of photos to show:</translation>
    </message>
    <message>
        <source>准备照片 %1/%2</source>
        <translation>Preparing photos %1/%2</translation>
    </message>
    <message>
        <source>  照片缓存：</source>
        <translation>  Photo cache: </translation>
    </message>
    <message>
        <source>没有找到第二个屏幕：舞台窗口要在投影屏上打开，请先接上投影仪。</source>
        <translation>No second screen found: the stage window opens on the projector&apos;s screen. Please connect the projector first.</translation>
    </message>
    <message>
        <source>缺席：%1？再按 A 确认</source>
        <translation>Absent: %1? Press A again to confirm</translation>
    </message>
    <message>
        <source>没有奖项</source>
        <translation>No prizes</translation>
    </message>
    <message>
        <source>  可抽 %1 人</source>
        <translation>  %1 can win</translation>
    </message>
    <message>
        <source>中奖记录 </source>
        <translation>Record </translation>
    </message>
    <message>
        <source>奖项文件 </source>
        <translation>Prize file </translation>
    </message>
    <message>
        <source>名单 </source>
        <translation>Names list </translation>
    </message>
    <message>
        <source>没有姓名的照片：</source>
        <translation>Photo without a name: </translation>
    </message>
    <message>
        <source>没有照片的姓名：</source>
        <translation>Name without a photo: </translation>
    </message>
    <message>
        <source>未参加的文件：</source>
        <translation>File left out: </translation>
    </message>
    <message>
        <source>无法读取的照片：</source>
        <translation>Unreadable photo: </translation>
    </message>
    <message>
        <source>可验证抽奖的承诺值：</source>
        <translation>Commitment of verifiable draws: </translation>
    </message>
    <message>
        <source>中奖记录中不能使用的行（例如断电或强行结束时没有写完的一行，之后被下一位中奖者的记录接上）在电子表格中仍显示为一行。它不算中奖者，导出的名单也不包括它。</source>
        <translation>An unusable line of the record (say one cut short by a power failure or a forced end, then joined by the next winner&apos;s row) still shows as a row in a spreadsheet. It is no winner, and the export leaves it out.</translation>
    </message>
    <message>
        <source>所有奖项已抽完</source>
        <translation>All prizes drawn</translation>
    </message>
    <message>
        <source>%1：没有可抽的人</source>
        <translation>%1: nobody left to draw</translation>
    </message>
    <message>
        <source>所有照片都已中奖</source>
        <translation>Every photo has won</translation>
    </message>
    <message>
        <source>每轮的中奖者由抽奖前确定的种子算出，抽奖后任何人都可以核对</source>
        <translation>Each draw&apos;s winners follow from a seed fixed before the draws; anyone can check them afterwards</translation>
    </message>
    <message>
        <source>种子的承诺值（请在第一轮抽奖前公布）：
</source>
        <translation>Seed commitment (publish it before the first draw):
</translation>
    </message>
    <message>
        <source>承诺值（种子的 SHA-256）
</source>
        <translation>Commitment (SHA-256 of the seed)
</translation>
    </message>
    <message>
        <source>公布本场的种子？<byte value="xd"/>
公布后任何人都可以核对每一轮，但本场不能再进行可验证抽奖。</source>
        <translation>Reveal this party&apos;s seed?<byte value="xd"/>
Then anyone can check every draw, but this party can have no more verifiable draws.</translation>
    </message>
    <message>
        <source>种子：%1<byte value="xd"/>
已写入：%2<byte value="xd"/>
核对：tavelmira --verify &quot;%3&quot; --seed-file &quot;%2&quot;</source>
        <translation>Seed: %1<byte value="xd"/>
Written to: %2<byte value="xd"/>
Check: tavelmira --verify &quot;%3&quot; --seed-file &quot;%2&quot;</translation>
    </message>
    <message>
        <source>有 %1 位中奖者尚未写入中奖记录：<byte value="xd"/>
%2<byte value="xd"/>
关闭窗口会失去他们。可以在腾出空间后重试，或另存到别处。</source>
        <translation>%1 winners are not yet written to the record:<byte value="xd"/>
%2<byte value="xd"/>
Closing the window would lose them. Retry once there is room, or save them elsewhere.</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>不关闭</source>
        <translation>Stay open</translation>
    </message>
    <message>
        <source>未写入的中奖者.csv</source>
        <translation>unsaved winners.csv</translation>
    </message>
    <message>
        <source>尚未写入的中奖者已另存到：<byte value="xd"/>
</source>
        <translation>The unsaved winners were saved to:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>WAV 声音 (*.wav)</source>
        <translation>WAV sound (*.wav)</translation>
    </message>
    <message>
        <source>图片 (*.bmp *.jpg *.jpeg *.png)</source>
        <translation>Pictures (*.bmp *.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>%1%2缺席？<byte value="xd"/>
记为缺席，并为同一奖项补抽一人。</source>
        <translation>%1%2 absent?<byte value="xd"/>
Mark as absent and draw one more for the same prize.</translation>
    </message>
    <message>
        <source>中奖名单-</source>
        <translation>winners-</translation>
    </message>
    <message>
        <source>Excel 工作簿与 CSV (*.xlsx *.csv)</source>
        <translation>Excel workbook and CSV (*.xlsx *.csv)</translation>
    </message>
    <message>
        <source>中奖名单已导出：<byte value="xd"/>
</source>
        <translation>Winners exported:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
工作簿中：<byte value="xd"/>
</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
In the workbook:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>开始新的一场？<byte value="xd"/>
当前的中奖记录将存档，新的一场从空记录开始。</source>
        <translation>Start a new party?<byte value="xd"/>
The current record is archived and the new party starts with an empty one.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source> 等 %1 人</source>
        <translation> and others, %1 in all</translation>
    </message>
    <message>
        <source>最近一轮</source>
        <translation>the last draw</translation>
    </message>
    <message>
        <source>最近一轮（%1）</source>
        <translation>the last draw (%1)</translation>
    </message>
    <message>
        <source>作废%1？<byte value="xd"/>
%2<byte value="xd"/>
记为作废，名额退回奖项，他们重新参加抽奖。</source>
        <translation>Void %1?<byte value="xd"/>
%2<byte value="xd"/>
Mark it void: its places go back to the prize and its winners back into the draw.</translation>
    </message>
    <message>
        <source>公平性报告-</source>
        <translation>fairness-</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF file (*.pdf)</translation>
    </message>
    <message>
        <source>公平性报告已保存：<byte value="xd"/>
</source>
        <translation>Fairness report saved:<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>WinnersCsv</name>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>引号用法有误</source>
        <translation>quotes used wrongly</translation>
    </message>
    <message>
        <source>参与人数“%1”不是整数</source>
        <translation>pool size &quot;%1&quot; is no whole number</translation>
    </message>
    <message>
        <source>有 %1 个字段，应为 %2 个</source>
        <translation>%1 fields instead of %2</translation>
    </message>
    <message>
        <source>表头没有%1列，这些项按空白读取，新记下的行也不写它们</source>
        <translation>the header has no column %1: read as empty, and new rows do not write them</translation>
    </message>
    <message>
        <source>没有写完，已略过</source>
        <translation>not written in full, skipped</translation>
    </message>
    <message>
        <source>空行</source>
        <translation>empty line</translation>
    </message>
    <message>
        <source>中奖记录为 GB18030 编码，已照此读取；下次记下中奖者时将改存为 UTF-8</source>
        <translation>The record is in GB18030 and was read as such; it will be saved as UTF-8 when the next winner is written</translation>
    </message>
    <message>
        <source>中奖记录原为 GB18030 编码，已改存为 UTF-8</source>
        <translation>The record was in GB18030 and has been saved as UTF-8</translation>
    </message>
    <message>
        <source>中奖记录的表头已添加“轮次”和“候选摘要”两列</source>
        <translation>The record&apos;s header got the two columns 轮次 (draw) and 候选摘要 (pool digest)</translation>
    </message>
</context>
<context>
    <name>WinnersExport</name>
    <message>
        <source>第 %1 行的%2含控制字符，已去掉</source>
        <translation>control characters removed from %2 of line %1</translation>
    </message>
</context>
</TS>
