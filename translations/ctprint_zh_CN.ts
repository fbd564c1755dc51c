<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CupsPrinterTarget</name>
    <message>
        <source>the CUPS default printer</source>
        <translation>CUPS 默认打印机</translation>
    </message>
    <message>
        <source>the CUPS printer %1</source>
        <translation>CUPS 打印机 %1</translation>
    </message>
    <message>
        <source>the queue reports %1</source>
        <translation>打印队列报告：%1</translation>
    </message>
    <message>
        <source>Cannot create the print file in %1: %2</source>
        <translation>无法在%1中建立打印文件，请检查磁盘空间后再试（%2）</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot;</source>
        <translation>文件夹“%1”</translation>
    </message>
    <message>
        <source>The printer %1 did not take the receipt: %2</source>
        <translation>打印机%1没有接收这张小票，请检查打印机后再试（%2）</translation>
    </message>
</context>
<context>
    <name>EscPosPrinterTarget</name>
    <message>
        <source>the ESC/POS receipt printer %1</source>
        <translation>ESC/POS 小票打印机 %1</translation>
    </message>
    <message>
        <source>no answer to the paper status request</source>
        <translation>纸张状态查询没有回答</translation>
    </message>
    <message>
        <source>out of paper (status %1)</source>
        <translation>缺纸（状态 %1）</translation>
    </message>
    <message>
        <source>paper near its end (status %1)</source>
        <translation>纸快用完了（状态 %1）</translation>
    </message>
    <message>
        <source>paper present (status %1)</source>
        <translation>有纸（状态 %1）</translation>
    </message>
    <message>
        <source>not asked: the connection to the printer is one-way</source>
        <translation>未询问：与打印机的连接是单向的</translation>
    </message>
</context>
<context>
    <name>FolderSync</name>
    <message>
        <source>Cannot write the folder of &quot;%1&quot; through to the disk</source>
        <translation>“%1”所在的文件夹没能写到磁盘上，请检查磁盘后再试</translation>
    </message>
</context>
<context>
    <name>GateWindow</name>
    <message>
        <source>Exit check</source>
        <translation>出口验票</translation>
    </message>
    <message>
        <source>Ticket code:</source>
        <translation>停车票码：</translation>
    </message>
    <message>
        <source>Database not reached: %1</source>
        <translation>数据库无法连接：%1</translation>
    </message>
    <message>
        <source>Scan the ticket</source>
        <translation>请扫描停车票</translation>
    </message>
    <message>
        <source>Issued %1 %2</source>
        <translation>开票时间 %1 %2</translation>
    </message>
    <message>
        <source>Plate %1</source>
        <translation>车牌号 %1</translation>
    </message>
    <message>
        <source>Room %1</source>
        <translation>房间号 %1</translation>
    </message>
    <message>
        <source>Left %1 %2 at %3</source>
        <translation>已于 %1 %2 从 %3 出场</translation>
    </message>
    <message>
        <source>Desk %1, ticket %2</source>
        <translation>前台 %1，票号 %2</translation>
    </message>
</context>
<context>
    <name>ModuleLibrary</name>
    <message>
        <source>%1 is not installed</source>
        <translation>没有安装 %1</translation>
    </message>
    <message>
        <source>%1 cannot be loaded: %2</source>
        <translation>%1加载不了，请联系管理员重新安装本程序（%2）</translation>
    </message>
    <message>
        <source>%1 has no entry point %2</source>
        <translation>%1中没有入口%2</translation>
    </message>
</context>
<context>
    <name>PdfFileTarget</name>
    <message>
        <source>PDF files in the folder %1</source>
        <translation>文件夹 %1 中的 PDF 文件</translation>
    </message>
    <message>
        <source>Cannot create the receipt folder &quot;%1&quot;</source>
        <translation>无法建立存放小票的文件夹“%1”，请检查Printer/PdfDirectory设置和文件夹权限</translation>
    </message>
    <message>
        <source>Cannot write receipts to the folder &quot;%1&quot;: %2</source>
        <translation>无法把小票写入文件夹“%1”，请检查文件夹权限和磁盘空间（%2）</translation>
    </message>
    <message>
        <source>Cannot write receipts to the folder &quot;%1&quot;</source>
        <translation>无法把小票写入文件夹“%1”，请检查文件夹权限和磁盘空间</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot;</source>
        <translation>文件夹“%1”</translation>
    </message>
    <message>
        <source>Cannot save the receipt in the folder &quot;%1&quot;: the folder cannot be written to disk</source>
        <translation>无法把小票保存在文件夹“%1”中：文件夹无法写入磁盘，请检查磁盘后再试</translation>
    </message>
    <message>
        <source>Cannot save the receipt in the folder &quot;%1&quot;: %2</source>
        <translation>无法把小票保存在文件夹“%1”中，请检查磁盘空间后再试（%2）</translation>
    </message>
</context>
<context>
    <name>PdfJobSurface</name>
    <message>
        <source>The receipt could not be drawn</source>
        <translation>小票没能生成，请再试一次</translation>
    </message>
    <message>
        <source>The receipt could not be written in %1: %2</source>
        <translation>小票没能写入%1，请检查磁盘空间后再试（%2）</translation>
    </message>
</context>
<context>
    <name>PostgresModule</name>
    <message>
        <source>The PostgreSQL store</source>
        <translation>PostgreSQL 数据库模块</translation>
    </message>
</context>
<context>
    <name>PostgresStore</name>
    <message>
        <source>The ticket has already been committed</source>
        <translation>这张票据已经保存过了</translation>
    </message>
    <message>
        <source>The ticket&apos;s transaction has already ended</source>
        <translation>这张票据的保存已经结束，不能再提交</translation>
    </message>
    <message>
        <source>The database setting %1 holds a NUL character</source>
        <translation>数据库设置 %1 里有空字符 (NUL)，请联系管理员改正设置文件</translation>
    </message>
    <message>
        <source>cannot start a transaction within a transaction</source>
        <translation>上一张票据还没有保存完，不能同时开始另一项数据库操作</translation>
    </message>
    <message>
        <source>The database has no reprint table (xiaoshou_buda) yet, and the role %1 may not create it: run ctprint-admin init once as the database&apos;s owner</source>
        <translation>数据库里还没有补打记录表 (xiaoshou_buda)，数据库用户 %1 又无权创建它：请管理员以数据库所有者的身份运行一次 ctprint-admin init</translation>
    </message>
    <message>
        <source>The ticket is no longer in the database</source>
        <translation>这张票据已经不在数据库里了</translation>
    </message>
    <message>
        <source>%1</source>
        <comment>the connection failed</comment>
        <translation>连不上数据库服务器，请检查网络和数据库服务器后再试，或联系管理员（%1）</translation>
    </message>
    <message>
        <source>The database has no exits table (xiaoshou_chuchang) yet, and the role %1 may not create it: run ctprint-admin init once as the database&apos;s owner</source>
        <translation>数据库里还没有出场记录表 (xiaoshou_chuchang)，数据库用户 %1 又无权创建它：请管理员以数据库所有者的身份运行一次 ctprint-admin init</translation>
    </message>
</context>
<context>
    <name>PrintTargetFactory</name>
    <message>
        <source>%1, which cannot be loaded</source>
        <translation>加载不了的 %1</translation>
    </message>
</context>
<context>
    <name>PrinterPort</name>
    <message>
        <source>The receipt printer &quot;%1&quot; sends bytes without end when asked for its paper status: check that Printer/Device names the receipt printer</source>
        <translation>小票打印机“%1”在查询纸张状态时不停地发来数据，请联系管理员检查 Printer/Device 设置是否指向小票打印机</translation>
    </message>
    <message>
        <source>Printer/Device &quot;%1&quot; is no network printer&apos;s address (socket://HOST or socket://HOST:PORT)</source>
        <translation>Printer/Device 设置“%1”不是网络打印机的地址，应写成 socket://主机 或 socket://主机:端口，请联系管理员改正</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; cannot be found: looking up &quot;%2&quot; took longer than %3 seconds</source>
        <translation>找不到小票打印机“%1”：查找“%2”超过了 %3 秒，请检查网络后再试</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; cannot be found: %2</source>
        <translation>找不到小票打印机“%1”，请检查打印机地址和网络（%2）</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; refused the connection: check that it is switched on and that the address and port are right</source>
        <translation>小票打印机“%1”拒绝连接，请检查打印机是否已开机，地址和端口是否正确</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; did not answer within %2 seconds: check that it is switched on and connected to the network</source>
        <translation>小票打印机“%1”在 %2 秒内没有应答，请检查打印机是否已开机并连上网络</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; cannot be reached: %2</source>
        <translation>连不上小票打印机“%1”，请检查打印机和网络（%2）</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; is not there: check that it is plugged in and switched on, and the Printer/Device setting</source>
        <translation>找不到小票打印机“%1”，请检查打印机是否已插好并开机，以及 Printer/Device 设置</translation>
    </message>
    <message>
        <source>No permission to write to the receipt printer &quot;%1&quot;: the user who runs ctprint must be in the lp group (sudo usermod -aG lp USER, then log in again)</source>
        <translation>没有权限使用小票打印机“%1”：运行本程序的用户必须在 lp 组里，请联系管理员 (sudo usermod -aG lp 用户名，然后重新登录)</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; is not connected: %2</source>
        <translation>小票打印机“%1”没有连接好，请检查连线并开机（%2）</translation>
    </message>
    <message>
        <source>Cannot open the receipt printer &quot;%1&quot;: %2</source>
        <translation>打不开小票打印机“%1”，请检查打印机后再试（%2）</translation>
    </message>
    <message>
        <source>it took nothing for %1 seconds</source>
        <translation>打印机 %1 秒内没有接收任何数据</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; is a folder, not a printer</source>
        <translation>“%1”是文件夹，不是打印机，请联系管理员改正 Printer/Device 设置</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; did not take the paper status request: %2</source>
        <translation>小票打印机“%1”没有接收纸张状态查询，请检查打印机后再试（%2）</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; answered the paper status request with &quot;%2&quot;: it is not a receipt printer, check the Printer/Device setting</source>
        <translation>“%1”对纸张状态查询的回答是“%2”，它不是小票打印机，请联系管理员检查 Printer/Device 设置</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; closed the connection when asked for its paper status: check that the address and port are those of a receipt printer</source>
        <translation>小票打印机“%1”在查询纸张状态时关闭了连接，请检查地址和端口是不是小票打印机的</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; broke off the connection when asked for its paper status (%2): check that the address and port are those of a receipt printer</source>
        <translation>小票打印机“%1”在查询纸张状态时中断了连接，请检查地址和端口是不是小票打印机的（%2）</translation>
    </message>
    <message>
        <source>the connection was closed</source>
        <translation>连接已被关闭</translation>
    </message>
    <message>
        <source>Printer/Device &quot;%1&quot; names a printer installed in Windows, which only the desk on Windows can print on: here name the receipt printer&apos;s device (/dev/usb/lp0) or its network address (socket://HOST)</source>
        <translation>Printer/Device“%1”指的是 Windows 中安装的打印机，只有 Windows 上的本软件才能用它打印：这里请填写小票打印机的设备（/dev/usb/lp0）或网络地址（socket://HOST）</translation>
    </message>
</context>
<context>
    <name>QrMatrix</name>
    <message>
        <source>The exit code could not be encoded as a QR code</source>
        <translation>出场码无法编成二维码</translation>
    </message>
</context>
<context>
    <name>RasterJobSurface</name>
    <message>
        <source>The receipt could not be drawn: out of memory</source>
        <translation>内存不足，小票没能生成，请关闭其他程序后再试</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; did not take the receipt: %2</source>
        <translation>小票打印机“%1”没有接收小票，请检查打印机后再试（%2）</translation>
    </message>
    <message>
        <source>The receipt printer &quot;%1&quot; stopped taking the receipt after at most %2 of %3 bytes (%4), so the receipt may be incomplete</source>
        <translation>小票打印机“%1”收到最多 %2 字节（共 %3 字节）后停止了接收，小票可能不完整（%4）</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The settings file %1 is open to other users, so it cannot hold the database password; let only root and the group %2 read it (chown root:%2 %1; chmod 640 %1)</source>
        <translation>设置文件 %1 其他用户也能读，不能存放数据库密码；请管理员改为只有 root 和 %2 组能读 (chown root:%2 %1; chmod 640 %1)</translation>
    </message>
    <message>
        <source>The settings file %1 is open to other users, so it cannot hold the database password; make it private (chmod 600 %1)</source>
        <translation>设置文件 %1 其他用户也能读，不能存放数据库密码；请管理员改为只有本人能读写 (chmod 600 %1)</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; holds no database password (Database/Password)</source>
        <translation>设置文件“%1”里没有数据库密码 (Database/Password)，请联系管理员</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; does not exist (ctprint-admin init creates it together with the database)</source>
        <translation>设置文件“%1”不存在，请联系管理员用 ctprint-admin init 创建它和数据库</translation>
    </message>
    <message>
        <source>PostgreSQL/Port in the settings file &quot;%1&quot; is not a port number: &quot;%2&quot;</source>
        <translation>设置文件“%1”中的 PostgreSQL/Port 不是端口号：“%2”，请联系管理员改正</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; cannot be read: %2</source>
        <translation>设置文件“%1”读取不了，请联系管理员（%2）</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is not a valid settings file</source>
        <translation>设置文件“%1”的格式不对，请联系管理员检查</translation>
    </message>
    <message>
        <source>The database password in the settings file &quot;%1&quot; holds a &quot;;&quot;, which starts a comment there; put the whole value in double quotes (Password=&quot;...&quot;)</source>
        <translation>设置文件“%1”中的数据库密码含有“;”，在设置文件里它表示注释开始；请管理员给整个密码加上英文双引号 (Password=&quot;...&quot;)</translation>
    </message>
    <message>
        <source>Printer/Dots in the settings file &quot;%1&quot; is not a printable width in dots (a multiple of 8 up to %2, such as 384 or 576): &quot;%3&quot;</source>
        <translation>设置文件“%1”中的 Printer/Dots 不是有效的打印宽度（点数须是 8 的倍数，最多 %2，例如 384 或 576）：“%3”，请联系管理员改正</translation>
    </message>
    <message>
        <source>Printer/Cut in the settings file &quot;%1&quot; is none, partial or full, not &quot;%2&quot;</source>
        <translation>设置文件“%1”中的 Printer/Cut 只能是 none、partial 或 full，不能是“%2”，请联系管理员改正</translation>
    </message>
    <message>
        <source>The settings file %1 is open to other users, so it cannot hold the database password; let only the administrators and the group %2 read it (icacls &quot;%1&quot; /setowner *S-1-5-32-544; icacls &quot;%1&quot; /inheritance:r /grant:r *S-1-5-32-544:F *S-1-5-18:F %2:R)</source>
        <translation>设置文件 %1 其他用户也能读，不能存放数据库密码；请管理员改为只有管理员和 %2 组能读 (icacls &quot;%1&quot; /setowner *S-1-5-32-544; icacls &quot;%1&quot; /inheritance:r /grant:r *S-1-5-32-544:F *S-1-5-18:F %2:R)</translation>
    </message>
    <message>
        <source>The settings file %1 is open to other users, so it cannot hold the database password; make it private (icacls &quot;%1&quot; /inheritance:r /grant:r &quot;%USERNAME%&quot;:F)</source>
        <translation>设置文件 %1 其他用户也能读，不能存放数据库密码；请管理员改为只有本人能读写 (icacls &quot;%1&quot; /inheritance:r /grant:r &quot;%USERNAME%&quot;:F)</translation>
    </message>
    <message>
        <source>Ticket/ValidMinutes in the settings file &quot;%1&quot; is not a number of minutes (1 or more): &quot;%2&quot;</source>
        <translation>设置文件“%1”中的 Ticket/ValidMinutes 应是 1 或更大的分钟数，不能是“%2”，请联系管理员改正</translation>
    </message>
    <message>
        <source>Desk/Id in the settings file &quot;%1&quot; is not 1 to 8 upper-case letters and digits: &quot;%2&quot;</source>
        <translation>设置文件“%1”中的 Desk/Id 应是 1 到 8 个大写字母或数字，不能是“%2”，请联系管理员改正</translation>
    </message>
</context>
<context>
    <name>SpoolerJobSurface</name>
    <message>
        <source>the spooler refused the job</source>
        <translation>打印后台程序拒绝了该作业</translation>
    </message>
    <message>
        <source>The printer %1 did not take the receipt: %2</source>
        <translation>打印机%1没有接收这张小票，请检查打印机后再试（%2）</translation>
    </message>
</context>
<context>
    <name>SpoolerPrinterTarget</name>
    <message>
        <source>the Windows default printer</source>
        <translation>Windows 默认打印机</translation>
    </message>
    <message>
        <source>the Windows printer %1</source>
        <translation>Windows 打印机 %1</translation>
    </message>
</context>
<context>
    <name>SqlCipherCalls</name>
    <message>
        <source>%1</source>
        <comment>the database is locked</comment>
        <translation>数据库正被另一个程序使用，请稍后再试（%1）</translation>
    </message>
    <message>
        <source>%1</source>
        <comment>the disk is full</comment>
        <translation>磁盘已满，数据没能保存，请联系管理员清理磁盘（%1）</translation>
    </message>
</context>
<context>
    <name>SqlCipherModule</name>
    <message>
        <source>The SQLCipher store</source>
        <translation>SQLCipher 数据库模块</translation>
    </message>
</context>
<context>
    <name>SqlCipherStore</name>
    <message>
        <source>The database password is wrong, or this is not the program&apos;s database (%1)</source>
        <translation>数据库密码不对，或者这不是本程序的数据库（%1）</translation>
    </message>
    <message>
        <source>The database file &quot;%1&quot; does not exist; ctprint-admin init creates it (%2)</source>
        <translation>数据库文件“%1”不存在，请联系管理员用 ctprint-admin init 创建（%2）</translation>
    </message>
    <message>
        <source>The database file &quot;%1&quot; cannot be opened; this user must be able to read and write it and its folder (%2)</source>
        <translation>数据库文件“%1”打不开，请联系管理员让本用户能读写它和它所在的文件夹（%2）</translation>
    </message>
    <message>
        <source>The ticket has already been committed</source>
        <translation>这张票据已经保存过了</translation>
    </message>
    <message>
        <source>The database is busy with another request; try again in a moment</source>
        <translation>数据库正忙于另一项操作，请稍后再试</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; has no ticket table the desk can use; ctprint-admin check says what is wrong (%2)</source>
        <translation>数据库“%1”里没有本程序能用的票据表，请联系管理员用 ctprint-admin check 检查（%2）</translation>
    </message>
    <message>
        <source>The ticket is no longer in the database</source>
        <translation>这张票据已经不在数据库里了</translation>
    </message>
    <message>
        <source>The query took longer than %1 seconds and was stopped; narrow the date or plate pattern</source>
        <translation>查询超过 %1 秒，已经停止；请把日期或车牌号的查询条件写得更具体些</translation>
    </message>
</context>
<context>
    <name>StartupCheck</name>
    <message>
        <source>The database file &quot;%1&quot; is damaged:</source>
        <translation>数据库文件“%1”已损坏：</translation>
    </message>
    <message numerus="yes">
        <source>… and %n more</source>
        <translation>
            <numerusform>……另有 %n 处</numerusform>
        </translation>
    </message>
    <message>
        <source>Tickets are still issued, but close the desk soon, run ctprint-admin check and restore the database from its last backup</source>
        <translation>现在仍可出票，但请尽快关闭本程序，并请管理员运行 ctprint-admin check，用最近的备份恢复数据库</translation>
    </message>
</context>
<context>
    <name>SystemPrinterModule</name>
    <message>
        <source>Windows printing</source>
        <translation>Windows 打印模块</translation>
    </message>
    <message>
        <source>CUPS printing</source>
        <translation>CUPS 打印模块</translation>
    </message>
</context>
<context>
    <name>TFormXiaoShouSum</name>
    <message>
        <source>The copy of %1 (%2 %3) was sent to the printer</source>
        <translation>车牌 %1（%2 %3）的补打小票已送到打印机</translation>
    </message>
    <message numerus="yes">
        <source>%n ticket(s) exported to %1</source>
        <translation>
            <numerusform>已导出 %n 张票据到 %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TestPage</name>
    <message>
        <source>not reported</source>
        <translation>未报告</translation>
    </message>
    <message>
        <source>Test page</source>
        <translation>测试页</translation>
    </message>
    <message>
        <source>Printer: %1</source>
        <translation>打印机：%1</translation>
    </message>
    <message>
        <source>Printable width: %1 dots</source>
        <translation>可打印宽度：%1 点</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>纸张：%1</translation>
    </message>
    <message>
        <source>Printed %1</source>
        <translation>打印时间：%1</translation>
    </message>
</context>
<context>
    <name>TicketCsvWriter</name>
    <message>
        <source>Writing the CSV failed: %1</source>
        <translation>CSV 文件没能写完，请检查磁盘空间和文件夹后再试（%1）</translation>
    </message>
</context>
<context>
    <name>TicketIssue</name>
    <message>
        <source>The ticket may have been stored: the connection to the database was lost while it was being saved (%1). Nothing was printed; check the statistics before issuing it again</source>
        <translation>保存票据时与数据库的连接断开了，这张票据可能已经保存，但没有打印。请先在查询统计里查看，再决定是否重新出票（%1）</translation>
    </message>
    <message>
        <source>%1; the ticket is stored: check the receipt before issuing it again</source>
        <translation>%1；这张票据已经保存，请先查看打出的小票，再决定是否重新出票</translation>
    </message>
    <message>
        <source>The ticket is stored but was not printed: %1 (removing it again failed: %2)</source>
        <translation>票据已经保存，但没有打印出来：%1。删除这张票据也没有成功，请在查询统计里核对（%2）</translation>
    </message>
</context>
<context>
    <name>TicketReprint</name>
    <message>
        <source>The reprint may have been recorded: the connection to the database was lost while it was being saved (%1). Nothing was printed</source>
        <translation>保存补打记录时与数据库的连接断开了，补打记录可能已经保存，但没有打印（%1）</translation>
    </message>
    <message>
        <source>%1; the reprint is recorded</source>
        <translation>%1；补打记录已经保存</translation>
    </message>
    <message>
        <source>The reprint is recorded but was not printed: %1 (removing the record again failed: %2)</source>
        <translation>补打记录已经保存，但没有打印出来：%1。删除这条补打记录也没有成功（%2）</translation>
    </message>
</context>
<context>
    <name>TicketRows</name>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1：找不到字段“%2”</translation>
    </message>
</context>
<context>
    <name>TicketSigner</name>
    <message>
        <source>The settings file &quot;%1&quot; turns exit codes on but has no exit key to sign them with (ctprint-admin exit-key --generate makes one)</source>
        <translation>设置文件“%1”开启了出场码，却没有给出场码签名的密钥，请联系管理员运行 ctprint-admin exit-key --generate 生成一个</translation>
    </message>
</context>
<context>
    <name>TicketStoreFactory</name>
    <message>
        <source>Unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)</source>
        <translation>数据库类型“%1”不认识 (Database/Backend 只能是 sqlcipher 或 postgresql)，请联系管理员改正设置</translation>
    </message>
    <message>
        <source>Unknown database backend: %1 (Database/Backend in the settings file &quot;%2&quot; may be sqlcipher or postgresql)</source>
        <translation>数据库类型“%1”不认识 (设置文件“%2”中的 Database/Backend 只能是 sqlcipher 或 postgresql)，请联系管理员改正设置</translation>
    </message>
</context>
</TS>
