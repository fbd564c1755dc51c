<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FolderSync</name>
    <message>
        <source>Cannot write the folder of &quot;%1&quot; through to the disk</source>
        <translation>“%1”所在的文件夹没能写到磁盘上，请检查磁盘后再试</translation>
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
        <source>The database file &quot;%1&quot; is damaged (%2). Tickets are still issued, but close the desk soon and restore the database from its last backup</source>
        <translation>数据库文件“%1”已损坏（%2）。现在仍可出票，但请尽快关闭本程序，并请管理员用最近的备份恢复数据库</translation>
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
    <name>TicketCsvWriter</name>
    <message>
        <source>Writing the CSV failed: %1</source>
        <translation>CSV 文件没能写完，请检查磁盘空间和文件夹后再试（%1）</translation>
    </message>
</context>
<context>
    <name>TicketStoreFactory</name>
    <message>
        <source>Unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)</source>
        <translation>数据库类型“%1”不认识 (Database/Backend 只能是 sqlcipher 或 postgresql)，请联系管理员改正设置</translation>
    </message>
</context>
</TS>
