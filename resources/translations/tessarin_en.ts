<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>tessarin::AboutWindow</name>
    <message>
        <source>デスクトップ画面の部分キャプチャーソフトです。
[G]ボタンで、画面選択モードになりますので、矩形を移動・拡大縮小
してコピーする領域を囲んだら、右クリック→クリップボードコピーや
ファイルに保存をしてください。
[A]ボタンでAboutパネルを表示します。
[S]ボタンでメインフォームを最小化します。
[X]ボタンかまたは、メインフォームの右上のXでTessarinを閉じます。</source>
        <translation>Tessarin captures a part of the desktop.
The [G] button starts capture mode: move and resize the frame around the area to copy, then right-click and choose &quot;Copy to clipboard&quot; or &quot;Save to file...&quot;.
The [A] button shows this About window.
The [S] button minimises the tool bar.
The [X] button, or the X at the top right of the tool bar, closes Tessarin.</translation>
    </message>
    <message>
        <source>【メインフォームのショトカットキー】
[Ctrl]+[Alt]+[G]キー : 画面選択モードに移行
[Ctrl]+[Alt]+[S]キー : Tessarinを最小化
[Ctrl]+[Alt]+[X]キー : Tessarinを閉じる</source>
        <translation>Shortcut keys, from any window:
[Ctrl]+[Alt]+[G] : capture mode
[Ctrl]+[Alt]+[S] : minimise Tessarin
[Ctrl]+[Alt]+[X] : close Tessarin</translation>
    </message>
    <message>
        <source>【画面選択モード中のファンクションキー】
[Esc] : メインフォームに戻る
[F1] : クリップボードにコピー
[F2] : ファイルに保存</source>
        <translation>Keys in capture mode:
[Esc] : back to the tool bar
[F1] : copy to the clipboard
[F2] : save to a file</translation>
    </message>
    <message>
        <source>【画面選択モード中の右クリックポップアップメニュー】
クリップボードへコピー
ファイルへ保存
枠色変更
---------- ←このポップアップを閉じる
メインフォームへ戻る</source>
        <translation>Right-click menu in capture mode:
Copy to clipboard
Save to file...
Change frame colour...
---------- ← closes this menu
Back to the tool bar</translation>
    </message>
    <message>
        <source>【Aboutパネル】
・キー入力監視のOn/Off
・枠線の色を替える
・ショートカットキーのアルファベット文字を替える</source>
        <translation>About window:
- Shortcuts on or off
- Change the frame colour
- Change the letters of the shortcut keys</translation>
    </message>
    <message>
        <source>枠線の色</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>ショートカットキー変更</source>
        <translation>Change shortcuts...</translation>
    </message>
    <message>
        <source>キー入力監視On</source>
        <translation>Shortcuts on</translation>
    </message>
    <message>
        <source>キー入力監視Off</source>
        <translation>Shortcuts off</translation>
    </message>
</context>
<context>
    <name>tessarin::DesktopShortcuts</name>
    <message>
        <source>デスクトップのショートカット機能に登録したキーです。デスクトップが別のキーを割り当てている場合は、デスクトップの設定で変更できます。</source>
        <translation>Keys registered with the desktop&apos;s shortcut service. If the desktop assigned other keys, you can change them in the desktop&apos;s settings.</translation>
    </message>
    <message>
        <source>デスクトップにショートカットの登録を問い合わせています。</source>
        <translation>Asking the desktop to register the shortcuts.</translation>
    </message>
    <message>
        <source>デスクトップがショートカットの登録を断りました。</source>
        <translation>The desktop refused to register the shortcuts.</translation>
    </message>
    <message>
        <source>GNOME にはアプリがショートカットを登録する機能がありません。下のボタンで GNOME のカスタムショートカットに登録できます。</source>
        <translation>GNOME does not let applications register shortcuts. The button below adds them to GNOME&apos;s custom shortcuts.</translation>
    </message>
    <message>
        <source>このデスクトップにはアプリがショートカットを登録する機能がありません。デスクトップのキーボード設定で tessarin --capture、--minimise、--quit をキーに割り当ててください。</source>
        <translation>This desktop does not let applications register shortcuts. Assign tessarin --capture, --minimise and --quit to keys in the desktop&apos;s keyboard settings.</translation>
    </message>
    <message>
        <source>登録済み</source>
        <translation>Registered</translation>
    </message>
    <message>
        <source>確認中</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>未登録</source>
        <translation>Not registered</translation>
    </message>
    <message>
        <source>変更後のキーを KDE のショートカット設定に書き込めませんでした。システム設定の「ショートカット」で Tessarin のキーを変更してください。</source>
        <translation>The new keys could not be written to KDE&apos;s shortcut settings. Change Tessarin&apos;s keys under Shortcuts in System Settings.</translation>
    </message>
</context>
<context>
    <name>tessarin::ImageExport</name>
    <message>
        <source>保存する画像がありません</source>
        <translation>There is no picture to save</translation>
    </message>
    <message>
        <source>%1 の拡張子に合う画像形式がありません</source>
        <translation>%1: no image format matches this extension</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>%1 cannot be written</translation>
    </message>
    <message>
        <source>コピーする画像がありません</source>
        <translation>There is no picture to copy</translation>
    </message>
</context>
<context>
    <name>tessarin::MainWindow</name>
    <message>
        <source>キャプチャーモード時は、[Esc]:メインフォームに戻る, [F1]:クリップボードにコピー, [F2]:ファイルに保存</source>
        <translation>In capture mode: [Esc] returns to the tool bar, [F1] copies to the clipboard, [F2] saves to a file</translation>
    </message>
    <message>
        <source>画面キャプチャーモード [Ctrl]+[Alt]+[G]</source>
        <translation>Capture mode [Ctrl]+[Alt]+[G]</translation>
    </message>
    <message>
        <source>最小化 [Ctrl]+[Alt]+[S]</source>
        <translation>Minimise [Ctrl]+[Alt]+[S]</translation>
    </message>
    <message>
        <source>Tessarinを閉じる [Ctrl]+[Alt]+[X]</source>
        <translation>Close Tessarin [Ctrl]+[Alt]+[X]</translation>
    </message>
    <message>
        <source>クリップボードへコピー</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>ファイルへ保存</source>
        <translation>Save to file...</translation>
    </message>
    <message>
        <source>枠色変更</source>
        <translation>Change frame colour...</translation>
    </message>
    <message>
        <source>メインフォームに戻る</source>
        <translation>Back to the tool bar</translation>
    </message>
    <message>
        <source>読み取り専用のファイルなので、変更せずにそのまま残します。</source>
        <translation>The file is read-only, so it is left unchanged.</translation>
    </message>
    <message>
        <source>設定を保存せずに終了しますか？</source>
        <translation>Close without saving the settings?</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>%1 cannot be written</translation>
    </message>
    <message>
        <source>画面をキャプチャーできませんでした</source>
        <translation>The screen could not be captured.</translation>
    </message>
    <message>
        <source>クリップボードにコピーしました</source>
        <translation>Copied to the clipboard.</translation>
    </message>
    <message>
        <source>前回の範囲を選択	R</source>
        <translation>Reuse last region	R</translation>
    </message>
    <message>
        <source>拡大鏡を常に表示	M</source>
        <translation>Always show the magnifier	M</translation>
    </message>
    <message>
        <source>デスクトップ</source>
        <translation>Your desktop</translation>
    </message>
    <message>
        <source>デスクトップが画面のキャプチャーを拒否しました</source>
        <translation>The desktop refused screen capture</translation>
    </message>
    <message>
        <source>%1 は、画面のキャプチャーを許可するかどうかの答え（「拒否」）を保存しています。もう一度確認させるには、端末で次のコマンドを実行してから、もう一度キャプチャーしてください。

%2

「デスクトップの撮影画面で撮る」を押すと、%1 自身の撮影画面で今すぐ撮れます。</source>
        <translation>%1 has kept your answer (&quot;Deny&quot;) to whether programs may capture the screen. To be asked again, run this command in a terminal, then capture again:

%2

Or press &quot;Use the desktop&apos;s screenshot tool&quot; to take the picture now with %1&apos;s own screenshot tool.</translation>
    </message>
    <message>
        <source>デスクトップの撮影画面で撮る</source>
        <translation>Use the desktop&apos;s screenshot tool</translation>
    </message>
    <message>
        <source>画面にピン留め	F3</source>
        <translation>Pin to the screen	F3</translation>
    </message>
    <message>
        <source>マークアップ</source>
        <translation>Mark-up</translation>
    </message>
    <message>
        <source>元に戻す	Ctrl+Z</source>
        <translation>Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直す	Ctrl+Y</source>
        <translation>Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>文字をコピー	F4</source>
        <translation>Copy the text	F4</translation>
    </message>
    <message>
        <source>ポインターの色をコピー	I</source>
        <translation>Copy the colour under the pointer	I</translation>
    </message>
    <message>
        <source>文字を読み取っています… [Esc] で中止</source>
        <translation>Reading the text… [Esc] stops</translation>
    </message>
    <message>
        <source>%1 をコピーしました</source>
        <translation>Copied %1</translation>
    </message>
    <message>
        <source>デスクトップの応答を待っています</source>
        <translation>Waiting for the desktop to answer</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>デスクトップから応答がありませんでした</source>
        <translation>The desktop did not answer</translation>
    </message>
</context>
<context>
    <name>tessarin::MarkupTools</name>
    <message>
        <source>矢印</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>直線</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>四角</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>塗りつぶし四角</source>
        <translation>Filled rectangle</translation>
    </message>
    <message>
        <source>楕円</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>ペン</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>蛍光ペン</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>テキスト</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>Numbered step</translation>
    </message>
    <message>
        <source>黒塗り</source>
        <translation>Redact</translation>
    </message>
    <message>
        <source>モザイク</source>
        <translation>Pixelate</translation>
    </message>
    <message>
        <source>範囲と選択</source>
        <translation>Frame and select</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>太さ・文字の大きさ</source>
        <translation>Width, text size</translation>
    </message>
    <message>
        <source>選んだ印を削除</source>
        <translation>Delete the selected mark</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直す</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>橙</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>黄</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>紫</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>黒</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>白</source>
        <translation>White</translation>
    </message>
    <message>
        <source>モザイクの文字は読み取れることがあります。確実に隠すには黒塗り (D) を使ってください。</source>
        <translation>Pixelated text can at times be read back. To hide it for sure, use Redact (D).</translation>
    </message>
</context>
<context>
    <name>tessarin::PinPictureSource</name>
    <message>
        <source>%1 の画像は大きすぎます（%2 x %3 ピクセル）</source>
        <translation>The picture in %1 is too large (%2 x %3 pixels)</translation>
    </message>
    <message>
        <source>%1 は PNG でも JPEG でもありません</source>
        <translation>%1 holds neither a PNG nor a JPEG picture</translation>
    </message>
    <message>
        <source>%1 の画像を読み込めません</source>
        <translation>The picture in %1 cannot be read</translation>
    </message>
    <message>
        <source>%1 が見つかりません</source>
        <translation>%1 was not found</translation>
    </message>
    <message>
        <source>%1 はフォルダーです</source>
        <translation>%1 is a folder</translation>
    </message>
    <message>
        <source>%1 は通常のファイルではありません</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>%1 を読み込めません</source>
        <translation>%1 cannot be opened for reading</translation>
    </message>
    <message>
        <source>クリップボード</source>
        <translation>the clipboard</translation>
    </message>
    <message>
        <source>クリップボードに画像がありません</source>
        <translation>The clipboard holds no picture</translation>
    </message>
</context>
<context>
    <name>tessarin::PinWindow</name>
    <message>
        <source>コピー	Ctrl+C</source>
        <translation>Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>100% に戻す</source>
        <translation>Back to 100%</translation>
    </message>
    <message>
        <source>閉じる	Esc</source>
        <translation>Close	Esc</translation>
    </message>
    <message>
        <source>すべてのピンを閉じる</source>
        <translation>Close all pins</translation>
    </message>
</context>
<context>
    <name>tessarin::ShortcutKeysWindow</name>
    <message>
        <source>Tessarin  ショートカットキー設定</source>
        <translation>Tessarin Shortcut Keys</translation>
    </message>
    <message>
        <source>ショートカットキー[Ctrl]+[Alt]+アルファベットの設定</source>
        <translation>Shortcut keys: [Ctrl]+[Alt]+letter</translation>
    </message>
    <message>
        <source>現在のキー  &gt;</source>
        <translation>Current  &gt;</translation>
    </message>
    <message>
        <source>変更後のキー</source>
        <translation>New</translation>
    </message>
    <message>
        <source>画面選択モードに移行</source>
        <translation>Capture mode</translation>
    </message>
    <message>
        <source>Tessarinを最小化</source>
        <translation>Minimise Tessarin</translation>
    </message>
    <message>
        <source>Tessarinを閉じる</source>
        <translation>Close Tessarin</translation>
    </message>
    <message>
        <source>変更後のキー指定</source>
        <translation>Choose a letter</translation>
    </message>
    <message>
        <source>キーの文字色</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>デスクトップ</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>GNOMEのショートカットに登録</source>
        <translation>Add to GNOME shortcuts</translation>
    </message>
    <message>
        <source>GNOME のキーボード設定のカスタムショートカットに、[Ctrl]+[Alt]+変更後のキーで Tessarin の画面選択モード・最小化・終了を実行するショートカットを登録します。</source>
        <translation>Adds custom shortcuts to GNOME&apos;s keyboard settings that run Tessarin&apos;s capture mode, minimise and quit with [Ctrl]+[Alt]+the keys chosen here.</translation>
    </message>
    <message>
        <source>登録を削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Tessarin が GNOME のカスタムショートカットに登録したものを削除します。</source>
        <translation>Removes the custom shortcuts Tessarin added to GNOME.</translation>
    </message>
    <message>
        <source>GNOME の設定に書き込めませんでした。</source>
        <translation>Could not write GNOME&apos;s settings.</translation>
    </message>
</context>
<context>
    <name>tessarin::TextRecognition</name>
    <message>
        <source>文字認識の言語データが見つかりません。パッケージ tesseract-ocr-jpn と tesseract-ocr-eng をインストールしてください。</source>
        <translation>The language data for text recognition is missing. Install the packages tesseract-ocr-jpn and tesseract-ocr-eng.</translation>
    </message>
    <message>
        <source>日本語の言語データがないため、英語だけで認識しました。日本語も読むにはパッケージ tesseract-ocr-jpn をインストールしてください。</source>
        <translation>Read as English only: the Japanese language data is missing. To read Japanese too, install the package tesseract-ocr-jpn.</translation>
    </message>
    <message>
        <source>英語の言語データがないため、日本語だけで認識しました。英語をより正確に読むにはパッケージ tesseract-ocr-eng をインストールしてください。</source>
        <translation>Read as Japanese only: the English language data is missing. To read English more accurately, install the package tesseract-ocr-eng.</translation>
    </message>
    <message>
        <source>文字認識エンジンを開始できませんでした。</source>
        <translation>The text recognition engine could not be started.</translation>
    </message>
    <message>
        <source>文字認識に失敗しました。</source>
        <translation>Text recognition failed.</translation>
    </message>
    <message>
        <source>枠の中に文字が見つかりませんでした。</source>
        <translation>No text was found in the frame.</translation>
    </message>
    <message>
        <source>このビルドには文字認識の機能がありません。</source>
        <translation>This build has no text recognition.</translation>
    </message>
</context>
<context>
    <name>tessarin::TextResultView</name>
    <message>
        <source>文字認識</source>
        <translation>Text recognition</translation>
    </message>
    <message>
        <source>次の文字をクリップボードにコピーしました。</source>
        <translation>This text was copied to the clipboard.</translation>
    </message>
    <message>
        <source>[Enter] または [Esc] で閉じます。</source>
        <translation>Close with [Enter] or [Esc].</translation>
    </message>
</context>
<context>
    <name>tessarin::TitleStrip</name>
    <message>
        <source>Tessarinを閉じる</source>
        <translation>Close Tessarin</translation>
    </message>
</context>
<context>
    <name>tessarin::ToolStrip</name>
    <message>
        <source>太さ・文字の大きさ ([ ] またはホイール)</source>
        <translation>Width, text size ([ ] or the wheel)</translation>
    </message>
</context>
</TS>
