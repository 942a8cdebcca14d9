<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ArpFailureText</name>
    <message>
        <source>No reply</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>The source is not an address of this machine</source>
        <translation>源地址不是本机地址</translation>
    </message>
    <message>
        <source>The target is not on a local link</source>
        <translation>目标不在本地链路上</translation>
    </message>
    <message>
        <source>No permission to send</source>
        <translation>没有发送权限</translation>
    </message>
    <message>
        <source>The target is not a unicast address</source>
        <translation>目标不是单播地址</translation>
    </message>
    <message>
        <source>This system does not support ARP requests</source>
        <translation>本系统不支持 ARP 请求</translation>
    </message>
    <message>
        <source>The ARP request failed</source>
        <translation>ARP 请求失败</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Quorvane</source>
        <translation>关于 Quorvane</translation>
    </message>
    <message>
        <source>Quorvane version %1</source>
        <translation>Quorvane 版本 %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>CArpListCtrl</name>
    <message>
        <source>Save…</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Clear mark</source>
        <translation>清除标记</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>文件“%1”已存在。要替换它吗？</translation>
    </message>
    <message>
        <source>Cannot save “%1”: %2</source>
        <translation>无法保存文件“%1”：%2</translation>
    </message>
    <message>
        <source>Stop scan</source>
        <translation>停止扫描</translation>
    </message>
    <message>
        <source>Scan network</source>
        <translation>扫描网络</translation>
    </message>
</context>
<context>
    <name>CColorIPAddressCtrl</name>
    <message>
        <source>Please specify a value between 0 and 255.</source>
        <translation>请指定一个介于 0 和 255 之间的值。</translation>
    </message>
</context>
<context>
    <name>CMonitorDlg</name>
    <message>
        <source>Send ARP</source>
        <translation>发送 ARP</translation>
    </message>
    <message>
        <source>Returned MAC address:</source>
        <translation>返回的 MAC 地址：</translation>
    </message>
    <message>
        <source>Adapter vendor:</source>
        <translation>适配器生产商：</translation>
    </message>
    <message>
        <source>Filter (Ctrl+F)</source>
        <translation>筛选 (Ctrl+F)</translation>
    </message>
    <message>
        <source>Showing %1 of %2 rows</source>
        <translation>显示 %1 / %2 行</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Since %1, %2 also uses the gateway&apos;s MAC address %3</source>
        <translation>%1 起，%2 也使用网关的 MAC 地址 %3</translation>
    </message>
    <message>
        <source>Since %1, uses the MAC address %3 of the gateway %2</source>
        <translation>%1 起使用网关 %2 的 MAC 地址 %3</translation>
    </message>
    <message>
        <source>The gateway&apos;s MAC address is shared with another address</source>
        <translation>网关的 MAC 地址被其他地址共用</translation>
    </message>
    <message>
        <source>The gateway %1 had the MAC address %2 and now has %3; %4 uses this address too.</source>
        <translation>网关 %1 原 MAC 地址 %2，现为 %3，%4 也使用此地址。</translation>
    </message>
    <message>
        <source>Previous MAC address: %1, changed at %2</source>
        <translation>上一个 MAC 地址：%1，更改于 %2</translation>
    </message>
    <message>
        <source>The gateway&apos;s MAC address has changed</source>
        <translation>网关的 MAC 地址已改变</translation>
    </message>
    <message>
        <source>The MAC address of the gateway %1 changed from %2 to %3.</source>
        <translation>网关 %1 的 MAC 地址由 %2 变为 %3。</translation>
    </message>
    <message>
        <source>Red: gateway MAC changed   Yellow: MAC changed</source>
        <translation>红色：网关 MAC 已变&#x3000;黄色：MAC 已变（右键清除标记）</translation>
    </message>
    <message>
        <source>&amp;About Quorvane...</source>
        <translation>&amp;关于 Quorvane...</translation>
    </message>
    <message>
        <source>Target IP:</source>
        <translation>目标 IP 地址：</translation>
    </message>
    <message>
        <source>Source IP:</source>
        <translation>源 IP 地址：</translation>
    </message>
    <message>
        <source>Scanning: %1 of %2 asked, %3 answered</source>
        <translation>正在扫描：已询问 %1 / %2，%3 个应答</translation>
    </message>
    <message>
        <source>Scan: %1 answered</source>
        <translation>扫描完成：%1 个应答</translation>
    </message>
    <message>
        <source>Cannot scan: %1</source>
        <translation>无法扫描：%1</translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation>正在扫描…</translation>
    </message>
</context>
<context>
    <name>CTrayHandler</name>
    <message>
        <source>Show window</source>
        <translation>显示窗口</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Stop scan</source>
        <translation>停止扫描</translation>
    </message>
    <message>
        <source>Scan network</source>
        <translation>扫描网络</translation>
    </message>
</context>
<context>
    <name>EntryStateText</name>
    <message>
        <source>Being resolved</source>
        <translation>正在解析</translation>
    </message>
    <message>
        <source>Reachable: it answered lately</source>
        <translation>可达：最近有应答</translation>
    </message>
    <message>
        <source>Stale: not heard from lately, asked again when next used</source>
        <translation>过期：最近无应答，下次使用时重新询问</translation>
    </message>
    <message>
        <source>Being confirmed</source>
        <translation>正在确认</translation>
    </message>
    <message>
        <source>Did not answer</source>
        <translation>未应答</translation>
    </message>
    <message>
        <source>Static: never expires</source>
        <translation>静态：永不过期</translation>
    </message>
    <message>
        <source>Needs no resolution</source>
        <translation>无需解析</translation>
    </message>
    <message>
        <source>A router</source>
        <translation>路由器</translation>
    </message>
</context>
<context>
    <name>NameSourceText</name>
    <message>
        <source>Name from reverse DNS</source>
        <translation>来自反向 DNS 的名称</translation>
    </message>
    <message>
        <source>Name the device gives over multicast DNS</source>
        <translation>设备通过多播 DNS 给出的名称</translation>
    </message>
    <message>
        <source>Name the device gives over NetBIOS</source>
        <translation>设备通过 NetBIOS 给出的名称</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 文件</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>别名</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QFileDialogTrees</name>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
</context>
<context>
    <name>VendorData</name>
    <message>
        <source>built in</source>
        <translation>内置</translation>
    </message>
    <message>
        <source>Vendor data %1 (%2)</source>
        <translation>厂商数据 %1（%2）</translation>
    </message>
</context>
</TS>
